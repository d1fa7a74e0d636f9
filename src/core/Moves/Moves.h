#pragma once
// The finished attack tables and their lookups: magic-bitboard slider attacks, king, knight and
// pawn attacks, and the pawn pushes of one pawn. All tables are built once by initTables() before any
// thread starts and only read afterwards; lookups do not test squares. The lookups and push generators
// that only the tests use are in Moves/MovesExtras.h.

#include <array>
#include <cassert>
#include <cstdint>

#include "Moves/BitBoards.h"
#include "Moves/GenMagics.h"
#include "Moves/MagicTables.h"
#include "Struct/Struct.h"

// Entry counts of the two slider databases (sum of 2^bits over the squares).
inline constexpr int rookAttackTableSize = 102400;
inline constexpr int bishopAttackTableSize = 5248;

// Rook attack database: square blocks one after another; filled by initTables().
extern std::array<uint64_t, rookAttackTableSize> rookAttackTable;
// Start of each square's block in rookAttackTable; entry 64 is the table size.
extern std::array<int32_t, 65> rookAttackStarts;
// Bishop attack database; filled by initTables().
extern std::array<uint64_t, bishopAttackTableSize> bishopAttackTable;
// Start of each square's block in bishopAttackTable; entry 64 is the table size.
extern std::array<int32_t, 65> bishopAttackStarts;

// Squares a white pawn attacks from each square (diagonally towards rank 8); 0 on rank 8.
inline constexpr std::array<uint64_t, 64> whitePawnAttacks = patternTable(0x50000ULL, 9);
// Squares a black pawn attacks from each square (diagonally towards rank 1); 0 on rank 1.
inline constexpr std::array<uint64_t, 64> blackPawnAttacks = patternTable(0x50000000000ULL, 49);

// The magic tables of one sliding piece.
struct SlMoves {
    const uint64_t* slAttacks;
    const int32_t* slStarts;
    const int32_t* slShifts;
    const uint64_t* slMasks;
    const uint64_t* slMagics;
};

inline constexpr SlMoves rookSlMoves{rookAttackTable.data(), rookAttackStarts.data(), rookShifts.data(),
                                     rookMasks.data(), rookMagics.data()};
inline constexpr SlMoves bishopSlMoves{bishopAttackTable.data(), bishopAttackStarts.data(), bishopShifts.data(),
                                       bishopMasks.data(), bishopMagics.data()};

// Builds every fixed table once (slider databases; the Zobrist keys and small tables are constants).
// Safe to call repeatedly and from several threads; call it before the first lookup.
void initTables();

// Attacks of slm's piece on sq (0..63) with occupancy occ: along each ray every square up to and
// including the first occupied one. Bits of occ outside the square's mask do not matter.
inline uint64_t sliderAttacks(const SlMoves& slm, int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    const uint64_t y = (occ & slm.slMasks[sq]) * slm.slMagics[sq];
    const int32_t i = static_cast<int32_t>(y >> slm.slShifts[sq]);
    return slm.slAttacks[slm.slStarts[sq] + i];
}
// Rook attacks from sq with occupancy occ (square first, as everywhere in the engine).
inline uint64_t rookAttacks(int sq, uint64_t occ) { return sliderAttacks(rookSlMoves, sq, occ); }
// Bishop attacks from sq with occupancy occ.
inline uint64_t bishopAttacks(int sq, uint64_t occ) { return sliderAttacks(bishopSlMoves, sq, occ); }
// Queen attacks: rook and bishop attacks together.
inline uint64_t queenAttacks(int sq, uint64_t occ) { return rookAttacks(sq, occ) | bishopAttacks(sq, occ); }
// An occupancy given before the square is a caller's slip; refuse it at compile time.
uint64_t rookAttacks(uint64_t occ, int sq) = delete;
uint64_t bishopAttacks(uint64_t occ, int sq) = delete;
uint64_t queenAttacks(uint64_t occ, int sq) = delete;
// Squares a pawn of colour c on sq attacks.
inline uint64_t pawnAttacks(Color c, int sq) { return c == White ? whitePawnAttacks[sq] : blackPawnAttacks[sq]; }
// Attacks of piece p on sq with occupancy occ; 0 for a pawn, whose attacks depend on its colour.
inline uint64_t pieceAttacks(int sq, Piece p, uint64_t occ) {
    switch (p) {
        case Knight: return knightAttacks[sq];
        case Bishop: return bishopAttacks(sq, occ);
        case Rook: return rookAttacks(sq, occ);
        case Queen: return queenAttacks(sq, occ);
        case King: return kingAttacks[sq];
        default: return 0;
    }
}

// (origin, destination) squares of a move: the element of the generators' pair lists.
struct SqPair {
    int from;
    int to;
    constexpr bool operator==(const SqPair&) const = default;
};

// Push destinations of one pawn of colour c on sq: nothing when blocked, else one square ahead, and
// two from the start rank when that square is empty too.
inline uint64_t pawnPushTargets(int sq, Color c, uint64_t occ) {
    const uint64_t b = bit(sq);
    const uint64_t one = c == White ? b << 8 : b >> 8;
    const uint64_t two = c == White ? one << 8 : one >> 8;
    if (one & occ) return 0;
    if ((sq >> 3) != (c == White ? 1 : 6)) return one;
    return ((one | two) & occ) ? one : (one | two);
}

// Builds the tables if needed and returns 1 when the slider, king and knight tables answer.
int tablesReady();
