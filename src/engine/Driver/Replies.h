#pragma once
// Replies to the interface: the identification, "readyok", the log lines of commands accepted but
// not carried out, and the end of every search: the best line kept in Chg and the "bestmove" answer.

#include <string>
#include <vector>

#include "Context/Context.h"

// The parameter file name as shown in "id name": control characters removed, so a crafted name can
// never start a protocol line of its own.
std::string shownFileName(const std::string& name);
// The identification line: "id name Brevitor 0.61 last " and the shown parameter file name.
std::string idNameLine(const std::string& paramFileName);
// Puts "id name ...", "id author Talvenor" and "uciok" on the output queue.
void answerUci(LineQueue& gui, const std::string& paramFileName);
// Makes sure the attack tables exist, then puts "readyok".
void answerIsReady(const Ctx& ctx);
// Logs "not implemented: <name>" in category "Impl"; sends nothing.
void notImplemented(const std::string& name, const Ctx& ctx);
// Keeps the best line so far in chgExtra.
void storeBestLine(const std::vector<Move>& pv, int32_t score, const Ctx& ctx);
// Ends the search in Chg (working, searchThread and chgExtra cleared), then answers "bestmove" with
// the first move of pv, or "info string empty pv" and "bestmove 0000" when pv is empty. Once the
// engine is shutting down it answers nothing.
void answerBestMove(const std::vector<Move>& pv, const Ctx& ctx);
