#pragma once
// Generation of the fixed attack tables: king and knight tables, the sliders' relevant-occupancy
// masks, and the magic-bitboard attack databases built from the stored multipliers and shifts.

#include <array>
#include <cstdint>
#include <vector>

#include "Moves/BitBoards.h"

namespace genmagics_detail {
// Rays in the order east, north, west, south (rook) and north-east, north-west, south-west,
// south-east (bishop); the edge square of each ray never blocks anything beyond it, so it is
// left out of the relevant mask.
constexpr uint64_t relevantMaskOf(bool isRook, int sq) {
    const int rank = sq / 8, file = sq % 8;
    const int up = rank <= 6 ? 6 - rank : 0, down = rank >= 1 ? rank - 1 : 0;
    const int right = file <= 6 ? 6 - file : 0, left = file >= 1 ? file - 1 : 0;
    const int rookDirs[4] = {1, 8, -1, -8}, bishopDirs[4] = {9, 7, -9, -7};
    const int rookLens[4] = {right, up, left, down};
    const int bishopLens[4] = {up < right ? up : right, up < left ? up : left,
                               down < left ? down : left, down < right ? down : right};
    uint64_t m = 0;
    for (int r = 0; r < 4; ++r) {
        const int dir = isRook ? rookDirs[r] : bishopDirs[r];
        const int len = isRook ? rookLens[r] : bishopLens[r];
        for (int k = 1; k <= len; ++k) m |= uint64_t{1} << (sq + dir * k);
    }
    return m;
}
constexpr std::array<uint64_t, 64> masksOf(bool isRook) {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = relevantMaskOf(isRook, s);
    return t;
}
}  // namespace genmagics_detail

// Relevant-occupancy mask of a rook (isRook) or bishop on a square: its empty-board attacks
// without the last square of each ray.
constexpr uint64_t relevantMask(bool isRook, int sq) { return genmagics_detail::relevantMaskOf(isRook, sq); }

// Rook relevant-occupancy mask per square.
inline constexpr std::array<uint64_t, 64> rookMasks = genmagics_detail::masksOf(true);
// Bishop relevant-occupancy mask per square.
inline constexpr std::array<uint64_t, 64> bishopMasks = genmagics_detail::masksOf(false);
// Squares a king attacks from each square (the neighbours of b2 moved everywhere).
inline constexpr std::array<uint64_t, 64> kingAttacks = patternTable(0x70507ULL, 9);
// Squares a knight attacks from each square (the targets of a knight on c3 moved everywhere).
inline constexpr std::array<uint64_t, 64> knightAttacks = patternTable(0xA1100110AULL, 18);

// One pair of a square's entry list: database index and the attack set stored there.
struct RayEntry {
    int32_t index;
    uint64_t attacks;
    auto operator<=>(const RayEntry&) const = default;
};

// Attacks of a rook (isRook) or bishop on sq with the given occupancy, found by walking the rays:
// every square up to and including the first occupied one, or up to the edge.
uint64_t slowSliderAttacks(bool isRook, int sq, uint64_t occ);

// Entry list of a square for any multiplier and shift: every subset of the relevant mask paired with
// its attack set under index ((occ * magic) >> shift); ascending by index, then attack set; no duplicates.
std::vector<RayEntry> sliderEntries(bool isRook, int sq, uint64_t magic, int shift);
// Entry list of a rook on sq with the stored rook multiplier and shift.
std::vector<RayEntry> rookRays(int sq);
// Entry list of a bishop on sq with the stored bishop multiplier and shift.
std::vector<RayEntry> bishopRays(int sq);

// A slider's attack database (the squares' blocks one after another) and its 65 block starts.
struct SliderTables {
    std::vector<uint64_t> attacks;
    std::array<int32_t, 65> starts;
};

// Builds a database from the squares' entry lists: a block is 1 + the largest index of its list;
// entries are stored in list order, so on a clash of two attack sets the larger one stays.
template <class EntriesOf>
SliderTables genSliderTables(EntriesOf&& entriesOf) {
    std::array<std::vector<RayEntry>, 64> lists;
    SliderTables t{{}, {}};
    t.starts[0] = 0;
    for (int s = 0; s < 64; ++s) {
        lists[s] = entriesOf(s);
        const int32_t blockSize = lists[s].empty() ? 0 : lists[s].back().index + 1;
        t.starts[s + 1] = t.starts[s] + blockSize;
    }
    t.attacks.assign(static_cast<size_t>(t.starts[64]), 0);
    for (int s = 0; s < 64; ++s)
        for (const RayEntry& e : lists[s]) t.attacks[static_cast<size_t>(t.starts[s] + e.index)] = e.attacks;
    return t;
}
