#pragma once
// Bit helpers that only the tests use: a AND NOT b, the one-bit test, the union over the squares of a
// board and the checked file and rank masks. Apart from Moves/BitBoards.h because nothing in the
// programs calls them.

#include <array>
#include <cstdint>

#include "Moves/BitBoards.h"

// a AND NOT b.
constexpr uint64_t clearBits(uint64_t a, uint64_t b) { return a & ~b; }
// True when exactly one bit is set.
constexpr bool exactlyOneBit(uint64_t b) { return b != 0 && (b & (b - 1)) == 0; }

// OR of f(s) over the set squares s of b, lowest first; f is not called for an empty board.
template <class F>
constexpr uint64_t unionOverSquares(F&& f, uint64_t b) {
    uint64_t acc = 0;
    while (b) acc |= f(popLsb(b));
    return acc;
}

// File a..h masks, index 0..7.
inline constexpr std::array<uint64_t, 8> fileMasks = [] {
    std::array<uint64_t, 8> t{};
    for (int f = 0; f < 8; ++f) t[f] = 0x0101010101010101ULL << f;
    return t;
}();

// File mask 0..7 (a..h); another index is a fatal error "Ix{Int}.index: Index (i) out of range ((0,7))".
uint64_t fileMask(int f);
// Rank mask 0..7 (ranks 1..8); another index is the same fatal error.
uint64_t rankMask(int r);
