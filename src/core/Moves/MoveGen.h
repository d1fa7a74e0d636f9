#pragma once
// Move generation for the search: quiet moves, captures, promotions and castling out of check, the
// answers to a check, the in-check and move-existence tests and the killer-move origin test. Every list
// generator appends to a caller's buffer and returns the new end; the orders are fixed because the
// search's node counts depend on them. The generators the search does not call are in Moves/MoveGenExtras.h.

#include <cstdint>

#include "Moves/Board.h"
#include "Struct/Struct.h"

// Quiet moves of side (knights, bishops, rooks, queens, single pushes below the last rank, double
// pushes, king onto unattacked squares); pinned men left out.
SqPair* genQuietMoves(const MyPos& p, Color side, SqPair* out);
// Captures of side, most valuable victim first, then least valuable attacker (stable); no promotions.
SqPair* genCaptMoves(const MyPos& p, Color side, SqPair* out);
// Pawn moves of side onto the last rank: captures origin by origin, then pushes; the caller makes
// them queen promotions.
SqPair* genPromoMoves(const MyPos& p, Color side, SqPair* out);
// Castling moves of side (king side first) as the castling move constants; none when in check.
Move* genCastleMoves(const MyPos& p, Color side, Move* out);

// True when the king of colour c stands attacked.
inline bool sideInCheck(const MyPos& p, Color c) {
    if (p.check == 0) return false;
    return (p.check & (c == White ? p.white : p.basicPos.bpblack)) != 0;
}
// True when the king of the side to move stands attacked.
inline bool inCheck(const MyPos& p) { return sideInCheck(p, sideToMove(p)); }

// Answers to a check on side's king: captures of a single checker, king moves, then blocks of a
// single slider; fatal error "genMoveFCheck" when no piece gives check.
SqPair* genMoveFCheck(const MyPos& p, Color side, SqPair* out);
// True when side (the side to move) has a move: an evasion when in check, else a mobility test.
bool sideCanMove(const MyPos& p, Color side);

// True when m's origin holds a man of the side to move that can reach m's destination by its
// ordinary movement, the destination not holding an own man (killer-move filter; no check test).
bool originSquareTest(const MyPos& p, Move m);
