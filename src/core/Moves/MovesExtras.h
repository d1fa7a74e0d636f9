#pragma once
// Table lookups and pawn-push generators that only the tests use: the king and knight lookups as
// functions, the push pairs, and the single and double pushes of a set of pawns as pair lists (the
// generators push pawns with their own shifts). Apart from Moves/Moves.h because nothing in the
// programs calls them.

#include <cstdint>

#include "Moves/Moves.h"

// King attacks from sq.
inline uint64_t kingAttacksAt(int sq) { return kingAttacks[sq]; }
// Knight attacks from sq.
inline uint64_t knightAttacksAt(int sq) { return knightAttacks[sq]; }

// (origin, destination) of a pawn push onto to.
constexpr SqPair whitePushPair(int to) { return {to - 8, to}; }
constexpr SqPair blackPushPair(int to) { return {to + 8, to}; }
constexpr SqPair whiteDoublePushPair(int to) { return {to - 16, to}; }
constexpr SqPair blackDoublePushPair(int to) { return {to + 16, to}; }

// The squares of b, lowest first, under the name each colour's pawn pushes read their destinations by:
// either colour's order could change alone, but today both are bitSquares.
constexpr SquareRange bbToSquaresW(uint64_t b) { return bitSquares(b); }
constexpr SquareRange bbToSquaresB(uint64_t b) { return bitSquares(b); }

// Appends the single pushes of pawns of colour c onto empty squares, ascending by destination;
// returns the new end. Pawns on the last rank fall off the board and yield nothing.
inline SqPair* pawnSinglePushes(Color c, uint64_t pawns, uint64_t occ, SqPair* out) {
    if (c == White) {
        for (int to : bbToSquaresW((pawns << 8) & ~occ)) *out++ = whitePushPair(to);
    } else {
        for (int to : bbToSquaresB((pawns >> 8) & ~occ)) *out++ = blackPushPair(to);
    }
    return out;
}
// Appends the double pushes of the pawns of colour c still on their start rank whose two squares
// ahead are both empty, ascending by destination; returns the new end.
inline SqPair* pawnDoublePushes(Color c, uint64_t pawns, uint64_t occ, SqPair* out) {
    if (c == White) {
        const uint64_t t = ((pawns & 0x000000000000FF00ULL) << 16) & ~(occ | (occ << 8));
        for (int to : bbToSquaresW(t)) *out++ = whiteDoublePushPair(to);
    } else {
        const uint64_t t = ((pawns & 0x00FF000000000000ULL) >> 16) & ~(occ | (occ >> 8));
        for (int to : bbToSquaresB(t)) *out++ = blackDoublePushPair(to);
    }
    return out;
}
