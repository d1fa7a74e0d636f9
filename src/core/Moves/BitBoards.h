#pragma once
// Bit-level helpers: bit scans, square enumeration, rank and colour masks, edge-safe pattern
// placement and piece values. Squares are 0..63 (a1 = 0, h8 = 63), bitboards are uint64_t. The
// helpers that only the tests use are in Moves/BitBoardsExtras.h.

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "Struct/IntegerOps.h"
#include "Struct/Struct.h"

// Single-bit board of square s; 0 for s outside 0..63, so callers never shift by 64 or more.
constexpr uint64_t bit(int s) { return static_cast<unsigned>(s) < 64 ? uint64_t{1} << s : 0; }

// Square of the lowest set bit; 63 for an empty board (the de Bruijn table's entry 0).
constexpr int lsb(uint64_t b);
// Removes the lowest set bit of b and returns its square (63 when b was empty).
constexpr int popLsb(uint64_t& b);
// Number of set bits. Without the processor's population-count instruction (not enabled by the
// default target) the library falls back to a table-driven call per count; the evaluation counts
// bits at every node, so the branch-free bit-sum below is used instead.
constexpr int popCount(uint64_t b) {
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

inline constexpr uint64_t bitScanMagic = 0x07EDD5E59A4E28C2ULL;
inline constexpr uint64_t notFileA = ~0x0101010101010101ULL;
inline constexpr uint64_t notFileH = ~0x8080808080808080ULL;
inline constexpr uint64_t edgeFiles = 0x0101010101010101ULL | 0x8080808080808080ULL;
// Squares of a1's colour.
inline constexpr uint64_t darkSquares = 0xaa55aa55aa55aa55ULL;
inline constexpr uint64_t lightSquares = 0x55aa55aa55aa55aaULL;

namespace bitboards_detail {
constexpr std::array<int, 64> makeBitScanTable() {
    std::array<int, 64> t{};
    uint64_t x = 1;
    for (int i = 0; i < 64; ++i, x <<= 1)
        t[(x * bitScanMagic) >> 58] = i;
    return t;
}
constexpr std::array<uint64_t, 8> makeRankMasks() {
    std::array<uint64_t, 8> t{};
    for (int r = 0; r < 8; ++r) t[r] = 0xffULL << (8 * r);
    return t;
}
}  // namespace bitboards_detail

// Entry ((2^i * bitScanMagic) >> 58) holds i; entry 0 holds 63, which is what an empty board scans to.
inline constexpr std::array<int, 64> bitScanTable = bitboards_detail::makeBitScanTable();
// Rank 1..8 masks, index 0..7.
inline constexpr std::array<uint64_t, 8> rankMasks = bitboards_detail::makeRankMasks();

constexpr int lsb(uint64_t b) {
    if (std::is_constant_evaluated()) return bitScanTable[((b & (0 - b)) * bitScanMagic) >> 58];
    // The processor's scan gives the same square for every non-empty board.
    return b != 0 ? __builtin_ctzll(b) : 63;
}
constexpr int popLsb(uint64_t& b) {
    int s = lsb(b);
    b &= b - 1;
    return s;
}
// b AND (-b): the lowest set bit alone (0 for 0).
constexpr uint64_t lowestBit(uint64_t b) { return b & (0 - b); }

// The squares of a bitboard, lowest first, found one scan at a time: for (int s : bitSquares(b)).
class SquareRange {
public:
    class iterator {
    public:
        constexpr explicit iterator(uint64_t b) : b_(b) {}
        constexpr int operator*() const { return lsb(b_); }
        constexpr iterator& operator++() { b_ &= b_ - 1; return *this; }
        constexpr bool operator==(const iterator&) const = default;
    private:
        uint64_t b_;
    };
    constexpr explicit SquareRange(uint64_t b) : b_(b) {}
    constexpr iterator begin() const { return iterator(b_); }
    constexpr iterator end() const { return iterator(0); }
private:
    uint64_t b_;
};
// The squares of the set bits of b, lowest first.
constexpr SquareRange bitSquares(uint64_t b) { return SquareRange(b); }

// A pattern as it lies when centred on a square; the square may step off the board during a walk.
struct PlacedPattern {
    int square;
    uint64_t pattern;
    constexpr bool operator==(const PlacedPattern&) const = default;
};

constexpr PlacedPattern stepNorth(PlacedPattern p) { return {p.square + 8, p.pattern << 8}; }
constexpr PlacedPattern stepSouth(PlacedPattern p) { return {p.square - 8, p.pattern >> 8}; }
// Bits on the file that would wrap are removed before the shift, so nothing reappears on the far edge.
constexpr PlacedPattern stepWest(PlacedPattern p) { return {p.square - 1, (p.pattern & notFileA) >> 1}; }
constexpr PlacedPattern stepEast(PlacedPattern p) { return {p.square + 1, (p.pattern & notFileH) << 1}; }

// Appends step(start), step(step(start)), ... while pred holds (start excluded) to out; returns the new end.
template <class Step, class Pred>
constexpr PlacedPattern* walkWhile(Step step, Pred pred, PlacedPattern start, PlacedPattern* out) {
    if (!pred(start)) return out;
    for (PlacedPattern p = step(start); pred(p); p = step(p)) *out++ = p;
    return out;
}

// The pattern (given centred on a square at least as far from every edge as it reaches) moved to all
// 64 squares: the centre's rank first (centre, then westwards, then eastwards), then ranks above
// nearest first, then ranks below; bits that would leave the board are dropped.
constexpr std::array<PlacedPattern, 64> patternAttacks(uint64_t pattern, int centre) {
    PlacedPattern column[64]{};
    PlacedPattern* end = column;
    PlacedPattern p0{centre, pattern};
    *end++ = p0;
    end = walkWhile(stepNorth, [](PlacedPattern p) { return p.square <= 63; }, p0, end);
    end = walkWhile(stepSouth, [](PlacedPattern p) { return p.square >= 0; }, p0, end);
    std::array<PlacedPattern, 64> out{};
    PlacedPattern* o = out.data();
    for (PlacedPattern* c = column; c != end; ++c) {
        const int64_t r = floorDiv(c->square, 8);
        auto sameRank = [r](PlacedPattern p) { return floorDiv(p.square, 8) == r; };
        *o++ = *c;
        o = walkWhile(stepWest, sameRank, *c, o);
        o = walkWhile(stepEast, sameRank, *c, o);
    }
    return out;
}

// Fills a 64-entry table from patternAttacks, later pairs for a square overwriting earlier ones.
constexpr std::array<uint64_t, 64> patternTable(uint64_t pattern, int centre) {
    std::array<uint64_t, 64> t{};
    for (const PlacedPattern& p : patternAttacks(pattern, centre)) t[p.square] = p.pattern;
    return t;
}

// Material value of a piece: 100, 325, 325, 500, 975, 20000.
constexpr int pieceValue(Piece p) {
    constexpr int values[6] = {100, 325, 325, 500, 975, 20000};
    return values[static_cast<int>(p)];
}
// pieceValue for White, its negation for Black.
constexpr int pieceMaterial(Color c, Piece p) { return c == White ? pieceValue(p) : -pieceValue(p); }
