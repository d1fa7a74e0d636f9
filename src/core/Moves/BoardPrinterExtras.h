#pragma once
// Board drawings that only the tests use: to standard output, and a 64-bit set as eight lines of
// digits. Apart from Moves/BoardPrinter.h because nothing in the programs calls them; defined in
// BoardPrinter.cpp.

#include <cstdint>
#include <string>

// Writes showBoard to standard output.
void printBoard(uint64_t black, uint64_t slide, uint64_t kkrq, uint64_t diag);
// Bits 0 to 7 of y as digits 0/1 separated by blanks, bit 0 first.
std::string showByteBits(uint64_t y);
// Eight lines of showByteBits, rank 8 (bits 56-63) first, each ending with a line end.
std::string showBits(uint64_t x);
// Writes showBits to standard output.
void printBits(uint64_t x);
