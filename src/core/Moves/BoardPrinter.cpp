#include "Moves/BoardPrinter.h"
#include "Moves/BoardPrinterExtras.h"

#include <iostream>
#include <string_view>

namespace {

// Indexed by square code; an empty square prints "." even with its black bit set, and the unused
// piece code 4 prints "x" (white) or "y" (black) so a corrupt board shows up in the drawing.
constexpr std::string_view pieceChars = ".PNKxBRQ.pnkybrq";

}  // namespace

int squareCode(uint8_t black, uint8_t slide, uint8_t kkrq, uint8_t diag) {
    return ((black >> 7) & 1) << 3 | ((slide >> 7) & 1) << 2 | ((kkrq >> 7) & 1) << 1 | ((diag >> 7) & 1);
}

std::string showRankLine(uint8_t black, uint8_t slide, uint8_t kkrq, uint8_t diag) {
    std::string s(16, ' ');
    // Bit 7 is file h; walking the bits down from it fills the line from its right end.
    for (int file = 7; file >= 0; --file) {
        s[2 * file] = pieceChars[squareCode(black, slide, kkrq, diag)];
        black = static_cast<uint8_t>(black << 1);
        slide = static_cast<uint8_t>(slide << 1);
        kkrq = static_cast<uint8_t>(kkrq << 1);
        diag = static_cast<uint8_t>(diag << 1);
    }
    return s;
}

std::string showBoardRanks(uint64_t black, uint64_t slide, uint64_t kkrq, uint64_t diag, int n) {
    // A board has eight ranks: counts above 8 draw the whole board, counts of 0 or less nothing.
    const int ranks = n > 8 ? 8 : n;
    std::string s;
    for (int r = 0; r < ranks; ++r) {
        const int shift = 56 - 8 * r;
        s += showRankLine(static_cast<uint8_t>(black >> shift), static_cast<uint8_t>(slide >> shift),
                          static_cast<uint8_t>(kkrq >> shift), static_cast<uint8_t>(diag >> shift));
        s += '\n';
    }
    return s;
}

std::string showBoard(uint64_t black, uint64_t slide, uint64_t kkrq, uint64_t diag) {
    return showBoardRanks(black, slide, kkrq, diag, 8);
}

void printBoard(uint64_t black, uint64_t slide, uint64_t kkrq, uint64_t diag) {
    std::cout << showBoard(black, slide, kkrq, diag) << std::flush;
}

std::string showByteBits(uint64_t y) {
    std::string s;
    for (int i = 0; i < 8; ++i) {
        if (i > 0) s += ' ';
        s += ((y >> i) & 1) ? '1' : '0';
    }
    return s;
}

std::string showBits(uint64_t x) {
    std::string s;
    for (int k = 7; k >= 0; --k) s += showByteBits(x >> (8 * k)) + '\n';
    return s;
}

void printBits(uint64_t x) { std::cout << showBits(x) << std::flush; }
