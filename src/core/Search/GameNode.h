#pragma once
// The game node: the search's one view of the game. It works on a MyState (the position stack with
// the current position last, the history table, the node counter, the evaluation parameters) and
// reaches the outside world through a CtxMon. Making a move copies the position into the next
// slot of the stack and updates it there; taking it back pops the slot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Moves/Board.h"
#include "Moves/SEE.h"
#include "Search/SearchTypes.h"
#include "Search/Status.h"
#include "Struct/Struct.h"

// Exchange-ordered captures and check evasions as move words: bit 18 set; a pawn reaching the last
// rank becomes a queen promotion (the board's one pair conversion).
Move captureMoveOf(const MyPos& p, SqPair pr);
// Quiet moves as move words (bit 18 clear).
Move quietMoveOf(const MyPos& p, SqPair pr);
// Promotions: always to a queen. The board's queenPromoMove under the name that sits beside the node's
// other two pair conversions.
Move queenPromotionOf(SqPair pr);

// Makes move m on the current position of s and pushes the result; counts one node. With realMove
// the move comes from the interface: en passant and castling are recognised and the new position
// is never evaluated. Outcome: Final 20000 for an illegal move or a king capture, Final 0 for a
// draw by the fifty-move rule or repetition (unless skipDrawTests; a checkmate stays a checkmate),
// else Exten 1 for a check, a promotion or a pawn on its seventh rank, Exten 0 otherwise.
MoveOutcome playMoveWorker(MyState& s, bool realMove, Move m, bool skipDrawTests);
// The state with the transposition table's generation advanced ((gen + 1) AND 0x2F).
MyState advanceGeneration(const MyState& s);
// advanceGeneration under the driver's name: to the driver the step readies the state for a new search.
inline MyState initGameState(const MyState& s) { return advanceGeneration(s); }
// The board of p as eight ranks followed by "================\n".
std::string positionDump(const MyPos& p);
// Fatal error "Wrong position, pos stack:\n" with the dumps of the stack, current position first.
[[noreturn]] void posStackError(const std::vector<MyPos>& stack);

// From this remaining depth on, a node's captures are ordered by their exchange value (worth its
// cost where a good first move saves a large subtree); nearer the horizon in generator order.
inline constexpr int exchangeOrderDepth = 5;

// The Node implementation over a MyState. The state must hold at least one position and outlive
// the node; the node keeps no record of its pushes: every playMove and doNullMove is paired with one
// takeBack by the caller.
class GameNode {
public:
    GameNode(MyState& state, CtxMon& ctx);

    // The current position.
    const MyPos& current() const;

    // Score of the current position for its side to move: -20000 checkmated, 0 stalemated, else
    // its static evaluation (evaluated here on first read); fatal error for an illegal position.
    int32_t nodeScore();
    // Material balance for the side to move. Tests only: the search never asks for it.
    int32_t materialScore() const;
    // The node's moves in two lists: evasions and nothing when in check; else promotions and
    // captures (in exchange order when forceSee or depth >= exchangeOrderDepth), then castling and
    // quiet moves (ordered by the history at ply when depth >= 1).
    void orderedMoves(int depth, int ply, bool forceSee, MoveList& first, MoveList& second);
    // Quiescence moves: every evasion in check, else promotions and the exchange-approved captures.
    void qsMoves(MoveList& out);
    // The move's origin holds a man of the side to move that can reach its destination (a king by
    // one step, so never a castling), and a promotion's man is a pawn.
    bool isPlayableMove(Move m) const;
    // A move handed down a line from a previous iteration: a castling only when the castling
    // generator yields it here, every other move as isPlayableMove.
    bool isPlayableLineMove(Move m) const;
    // m1 and m2 have different destinations and m2's destination is empty.
    bool killerFits(Move m1, Move m2) const;
    // False only when both origins hold pieces of one colour. Tests only: the search never asks for it.
    bool targetSquareOk(Move m1, Move m2) const;
    // The current position's check board is not empty.
    bool sideToMoveInCheck() const;
    // playMoveWorker with realMove false.
    MoveOutcome playMove(Move m, bool skipDrawTests);
    // Pops the current position.
    void takeBack();
    // History update for a quiet move (destination empty) that cut off at ply; depth is not used.
    void rewardMove(bool lower, int depth, int ply, Move m);
    // Pushes the position with the other side to move; counts no node.
    void doNullMove();
    // The table is never consulted: always noTTEntry.
    TTEntry readTTEntry() const { return noTTEntry; }
    // Stores nothing.
    void writeTTEntry(int32_t depth, TTEntryType type, int32_t score, Move m, int32_t nodes);
    // The moves made on the state so far, in 64 bits (the count the interface is shown).
    int64_t nodeCount() const { return static_cast<int64_t>(st_.nodeTotal); }
    // Hands the message to the context.
    void reportMsg(const SearchMsg& msg) { ctx_.ctxReport(msg); }
    // The root move to play among candidates sorted best first: the first with takeFirst, else one
    // drawn at random among the leading exact ones within 4 points of the first exact one ("Choose
    // length: " is logged); the first candidate when none is exact.
    RootCandidate pickAmongBest(bool takeFirst, std::span<const RootCandidate> candidates);
    // True when limit lies before the context's clock (wrap-safe; at limit itself not yet).
    bool timeIsUp(int32_t limit);
    // True once the context asks the search to stop.
    bool stopRequested() { return ctx_.ctxStopRequested(); }

    // Number of positions on the stack.
    std::size_t stackDepth() const { return st_.posStack.size(); }
    // Pops positions until depth remain (used to restore the stack when a search unwinds by error).
    void restoreStack(std::size_t depth);

private:
    MyState& st_;
    CtxMon& ctx_;
    HistoryTable* hist_;
    SeeLists see_;
    std::array<SqPair, maxPairs> pairs_;
};

