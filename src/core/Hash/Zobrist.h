#pragma once
// The 781 Zobrist keys: one per (colour, piece, square), the side to move, four castling rights and
// eight en-passant files (read only by the tests, through Hash/ZobristExtras.h). They are drawn from a
// 32-bit Mersenne Twister (the standard mt19937 recurrence) seeded with 118863, two draws per key, so
// every run and both programs get the same keys.

#include <array>
#include <cassert>
#include <cstdint>

#include "Struct/Struct.h"

inline constexpr int zobTableSize = 781;
inline constexpr uint32_t zobSeed = 118863;

namespace zobrist_detail {
// The mt19937 generator written out so that the keys are compile-time constants; its output is
// checked against std::mt19937 in the tests.
class Mt19937 {
public:
    constexpr explicit Mt19937(uint32_t seed) {
        state_[0] = seed;
        for (uint32_t i = 1; i < 624; ++i)
            state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    }
    constexpr uint32_t operator()() {
        if (pos_ == 624) twist();
        uint32_t y = state_[pos_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }
private:
    constexpr void twist() {
        for (int i = 0; i < 624; ++i) {
            const uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % 624] & 0x7fffffffu);
            state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        pos_ = 0;
    }
    uint32_t state_[624]{};
    int pos_ = 624;
};

// Key k joins draws 2k (upper half) and 2k+1 (lower half), each taken as an unsigned 32-bit word.
constexpr std::array<uint64_t, zobTableSize> drawKeys() {
    std::array<uint64_t, zobTableSize> t{};
    Mt19937 gen(zobSeed);
    for (auto& key : t) {
        const uint64_t hi = gen();
        const uint64_t lo = gen();
        key = (hi << 32) | lo;
    }
    return t;
}
}  // namespace zobrist_detail

// All keys: 64 * (6 * colour + piece) + square for pieces, then side, castling K Q k q, ep files 1..8.
inline constexpr std::array<uint64_t, zobTableSize> zobTable = zobrist_detail::drawKeys();
// First key index of each white piece's 64 squares.
inline constexpr std::array<int, 6> zobWhiteBase = {0, 64, 128, 192, 256, 320};
// First key index of each black piece's 64 squares.
inline constexpr std::array<int, 6> zobBlackBase = {384, 448, 512, 576, 640, 704};

// Key of a piece of colour c on square sq (0..63; asserted in debug builds, not checked otherwise).
constexpr uint64_t zobPiece(Color c, Piece p, int sq) {
    assert(sq >= 0 && sq < 64);
    return zobTable[(c == White ? zobWhiteBase : zobBlackBase)[static_cast<int>(p)] | sq];
}
// Key of the side to move (xor-ed in once per move and null move).
constexpr uint64_t zobSideKey() { return zobTable[768]; }
// Castling keys of the FEN letters K, Q, k, q.
constexpr uint64_t zobCastle0() { return zobTable[769]; }
constexpr uint64_t zobCastle1() { return zobTable[770]; }
constexpr uint64_t zobCastle2() { return zobTable[771]; }
constexpr uint64_t zobCastle3() { return zobTable[772]; }
