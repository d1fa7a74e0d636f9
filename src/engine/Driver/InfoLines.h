#pragma once
// The texts of the lines the engine sends to the interface: "info" lines of a running search,
// "info string " lines and the "bestmove" answer.

#include <cstdint>
#include <string>
#include <vector>

#include "Context/Context.h"

// The text on one line: a line break becomes "; " (a blank after a heading's colon), other control
// characters are removed. Every text the interface is sent goes through it: a line break would end the line.
std::string oneLine(const std::string& text);
// Outside input quoted back to the interface: at most its first maxQuotedInput bytes (whole UTF-8
// characters), followed by "..." when cut. The log keeps it whole.
inline constexpr size_t maxQuotedInput = 300;
std::string quotedInput(const std::string& text);
// "info string " followed by the text on one line.
std::string infoStringLine(const std::string& text);
// "bestmove " followed by the move text.
std::string bestMoveLine(const std::string& moveText);
// The score part of an info line, with its leading blank: " score cp 31", " score mate 3", " score mate -2".
std::string formatScore(int32_t score);
// " nps <n>" with n = (nodes div time) * 1000; empty when time is not positive.
std::string speedText(int64_t nodes, int32_t time);
// The moves of a line, each after one blank; empty for an empty line.
std::string pvText(const std::vector<Move>& pv);
// The interface line of a queued message; an InfoB, which is never queued, gives no line ("").
std::string infoLine(const Info& info);
// Puts the line of the message on the context's output queue (nothing for an InfoB).
void formatInfo(const Info& info, const Ctx& ctx);
