#include "Driver/InfoLines.h"

#include "Struct/IntegerOps.h"
#include "Struct/Scores.h"

std::string oneLine(const std::string& text) {
    std::string s;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            s += !s.empty() && s.back() == ':' ? " " : "; ";
        else if (u >= 0x20 && u != 0x7F)
            s += c;
    }
    return s;
}

std::string quotedInput(const std::string& text) {
    if (text.size() <= maxQuotedInput) return text;
    size_t n = maxQuotedInput;
    // Never cut inside a UTF-8 character: back up over its continuation bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n) + "...";
}

std::string infoStringLine(const std::string& text) { return "info string " + oneLine(text); }

std::string bestMoveLine(const std::string& moveText) { return "bestmove " + moveText; }

std::string formatScore(int32_t score) {
    const int64_t s = score;
    // A mate score counts plies; the interface is told moves: the mating side's count rounds up.
    if (s >= mateBound) return " score mate " + std::to_string(floorDiv(static_cast<int32_t>(mateValue + 1 - s), 2));
    if (s <= -mateBound)
        return " score mate " + std::to_string(floorDiv(static_cast<int32_t>(-mateValue - s), 2));
    return " score cp " + std::to_string(score);
}

std::string speedText(int64_t nodes, int32_t time) {
    // Without elapsed time there is no rate; a count or a time below zero cannot be a rate either.
    if (time <= 0 || nodes < 0) return "";
    return " nps " + std::to_string(nodes / time * 1000);
}

std::string pvText(const std::vector<Move>& pv) {
    std::string s;
    for (Move m : pv) {
        s += ' ';
        s += showMove(m);
    }
    return s;
}

std::string infoLine(const Info& info) {
    switch (info.tag) {
        case InfoTag::Info:
            return "info" + formatScore(info.score) + " depth " + std::to_string(info.depth) + " time " +
                   std::to_string(info.time) + " nodes " + std::to_string(info.nodes) +
                   speedText(info.nodes, info.time) + " pv" + pvText(info.pv);
        case InfoTag::InfoD: return "info depth " + std::to_string(info.depth);
        case InfoTag::InfoCM:
            return "info currmove " + showMove(info.move) + " currmovenumber " + std::to_string(info.curMove);
        case InfoTag::InfoS: return infoStringLine(info.text);
        case InfoTag::InfoB: break;
    }
    return "";
}

void formatInfo(const Info& info, const Ctx& ctx) {
    if (info.tag == InfoTag::InfoB) return;
    ctx.guiChan->put(infoLine(info));
}
