#pragma once
// Text drawings of boards for diagnostics: piece letters from the packed board's code planes. The
// drawings that only the tests use (to standard output, and of a 64-bit set as digits) are in
// Moves/BoardPrinterExtras.h.

#include <cstdint>
#include <string>

// Square code 0..15 from bit 7 of each argument: 8 black + 4 slide + 2 kkrq + 1 diag.
int squareCode(uint8_t black, uint8_t slide, uint8_t kkrq, uint8_t diag);
// One rank, files a to h: the piece letter of each square followed by a blank (bit 0 = file a).
std::string showRankLine(uint8_t black, uint8_t slide, uint8_t kkrq, uint8_t diag);
// n lines for ranks 8 down to 9 - n, each ending with a line end; empty for n <= 0, at most 8 lines.
std::string showBoardRanks(uint64_t black, uint64_t slide, uint64_t kkrq, uint64_t diag, int n);
// The eight ranks of a board; pass bpblack, bpslide, bpkkrq, bpdiag.
std::string showBoard(uint64_t black, uint64_t slide, uint64_t kkrq, uint64_t diag);
