#pragma once
// Leaf counting with the engine's own generators, shared by the perft tool and the perft tests.

#include <cstdint>

#include "Moves/Board.h"
#include "Moves/MoveGen.h"
#include "Struct/Struct.h"

// Room for every list of a position with at most 16 men a side (the FEN reader's limit): 15 queens'
// 27 moves, the king's 8 and two castlings stay below it.
constexpr int perftListRoom = maxPairs > 512 ? maxPairs : 512;

struct PerftStats {
    uint64_t leaves = 0;
    uint64_t movesMade = 0;
};

// The moves of the side to move as the search lists them: in check the evasions alone; otherwise queen
// promotions, captures, castling, then quiet moves. Returns the new end of out (room perftListRoom).
inline Move* searchMoves(const MyPos& p, Move* out) {
    const Color side = sideToMove(p);
    SqPair pairs[perftListRoom];
    if (sideInCheck(p, side)) {
        for (SqPair* e = genMoveFCheck(p, side, pairs), *q = pairs; q != e; ++q) *out++ = pairToMove(p, *q, true);
        return out;
    }
    for (SqPair* e = genPromoMoves(p, side, pairs), *q = pairs; q != e; ++q)
        *out++ = makePromoMove(Queen, q->from, q->to);
    for (SqPair* e = genCaptMoves(p, side, pairs), *q = pairs; q != e; ++q) *out++ = pairToMove(p, *q, true);
    out = genCastleMoves(p, side, out);
    for (SqPair* e = genQuietMoves(p, side, pairs), *q = pairs; q != e; ++q) *out++ = pairToMove(p, *q, false);
    return out;
}

// Counts the leaves depth plies below stack[0], making every listed move and dropping those that leave
// the mover's king attacked; stack needs depth + 1 slots, stack[0] refreshed.
inline void perftCount(MyPos* stack, int depth, PerftStats& stats) {
    if (depth == 0) {
        ++stats.leaves;
        return;
    }
    Move moves[perftListRoom];
    Move* const end = searchMoves(stack[0], moves);
    for (Move* m = moves; m != end; ++m) {
        doFromToMove(*m, stack[0], stack[1]);
        ++stats.movesMade;
        if (singlePieceTest(stack[1])) continue;
        perftCount(stack + 1, depth - 1, stats);
    }
}
