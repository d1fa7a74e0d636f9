/*
 * Computes slider attacks by walking rays over an occupancy. From them it builds each square's
 * list of (magic index, attack set) pairs over every subset of the square's relevant mask, using
 * the stored rook and bishop multipliers and shifts; genSliderTables packs these lists into the
 * database.
 */
#include "Moves/GenMagics.h"

#include <algorithm>

#include "Moves/BitBoards.h"
#include "Moves/MagicTables.h"

namespace {

// Walks one ray from sq by (dFile, dRank) steps until the edge, stopping after the first occupied square.
uint64_t walkRay(int sq, int dFile, int dRank, uint64_t occ) {
    uint64_t att = 0;
    // Starting one step away keeps sq out of the result: a rook on a1 going east with c1 occupied
    // gets b1 and c1.
    int f = sq % 8 + dFile, r = sq / 8 + dRank;
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        const uint64_t b = uint64_t{1} << (8 * r + f);
        att |= b;
        if (occ & b) break;
        f += dFile;
        r += dRank;
    }
    return att;
}

}  // namespace

uint64_t slowSliderAttacks(bool isRook, int sq, uint64_t occ) {
    if (isRook)
        return walkRay(sq, 1, 0, occ) | walkRay(sq, 0, 1, occ) | walkRay(sq, -1, 0, occ) | walkRay(sq, 0, -1, occ);
    return walkRay(sq, 1, 1, occ) | walkRay(sq, -1, 1, occ) | walkRay(sq, -1, -1, occ) | walkRay(sq, 1, -1, occ);
}

std::vector<RayEntry> sliderEntries(bool isRook, int sq, uint64_t magic, int shift) {
    const uint64_t mask = relevantMask(isRook, sq);
    std::vector<RayEntry> entries;
    entries.reserve(size_t{1} << popCount(mask));
    // Every subset of the mask, the empty one included (carry-rippler enumeration).
    uint64_t occ = 0;
    // For a mask of 0b0110, occ runs 0, 2, 4, 6, then back to 0, which ends the loop.
    do {
        const uint64_t product = occ * magic;
        // A shift of 64 or more would be undefined, and a negative one turns into a huge unsigned
        // value, so either case maps every subset to index 0.
        const int32_t index = static_cast<unsigned>(shift) >= 64 ? 0 : static_cast<int32_t>(product >> shift);
        entries.push_back({index, slowSliderAttacks(isRook, sq, occ)});
        occ = (occ - mask) & mask;
    } while (occ != 0);
    std::sort(entries.begin(), entries.end());
    // Only identical (index, attacks) pairs collapse; pairs that share an index but differ in
    // attacks both stay, the larger one last.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::vector<RayEntry> rookRays(int sq) { return sliderEntries(true, sq, rookMagics[sq], rookShifts[sq]); }

std::vector<RayEntry> bishopRays(int sq) { return sliderEntries(false, sq, bishopMagics[sq], bishopShifts[sq]); }
