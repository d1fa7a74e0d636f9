/*
 * Builds the text lines that report a search to the GUI: formatScore picks a centipawn score or a
 * mate distance, speedText derives nodes per second, pvText joins a line's moves, and infoLine
 * lays out each tag; formatInfo sends that line through the context's GUI channel, except for
 * InfoB, which produces none.
 */
#include "Engine/InfoLines.h"

namespace {

// The quotient is rounded toward minus infinity and computed in 64 bits: -7 / 2 gives q = -3 with
// a nonzero remainder and differing signs, so the result is -4.
int32_t floorDiv32(int32_t a, int32_t b) {
    const int64_t q = static_cast<int64_t>(a) / b;
    return static_cast<int32_t>((static_cast<int64_t>(a) % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q);
}

constexpr int32_t mateValue = 20000;
// Scores this close to the mate value are mates announced by their distance in moves.
constexpr int32_t mateRange = 255;

}  // namespace

std::string infoStringLine(const std::string& text) { return "info string " + text; }

std::string bestMoveLine(const std::string& moveText) { return "bestmove " + moveText; }

std::string formatScore(int32_t score) {
    const int64_t s = score;
    // From 19745 upward the score becomes a distance in moves: 19999 gives (20001 - 19999) / 2 =
    // 1, "mate 1"; on the losing side -19998 gives (-20000 + 19998) / 2 = -1, "mate -1".
    if (s >= mateValue - mateRange) return " score mate " + std::to_string(floorDiv32(static_cast<int32_t>(20001 - s), 2));
    if (s <= -(mateValue - mateRange))
        return " score mate " + std::to_string(floorDiv32(static_cast<int32_t>(-20000 - s), 2));
    return " score cp " + std::to_string(score);
}

std::string speedText(int32_t nodes, int32_t time) {
    // A zero time leaves the speed out instead of dividing by it.
    if (time == 0) return "";
    // INT32_MIN div -1 is the one quotient that does not fit; it wraps like the rest of this arithmetic.
    const int64_t q = (nodes == INT32_MIN && time == -1) ? INT32_MIN : floorDiv32(nodes, time);
    // The quotient is floored before the multiplication: 12345 nodes over 100 give 123 * 1000 =
    // 123000, and the product wraps to 32 bits.
    const auto nps = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q) * 1000u));
    return " nps " + std::to_string(nps);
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
