#pragma once
// What the search templates ask of their node type: GameNode in the programs, a scripted tree in
// the tests. Both are checked against these concepts at compile time, so a node that drifts from
// the search fails where it is declared, not deep inside an instantiation.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Search/SearchTypes.h"
#include "Struct/Struct.h"

// A node below the root: the game operations of the inner and the quiescence search. Scores are
// exactly 32 bits because the search's negations and windows wrap at that width.
template <class N>
concept SearchNode = requires(N& node, Move m, MoveList& list, const SearchMsg& msg, bool flag, int depth, int ply,
                              int32_t value, TTEntryType type) {
    { node.nodeScore() } -> std::same_as<int32_t>;
    node.orderedMoves(depth, ply, flag, list, list);
    node.qsMoves(list);
    { node.isPlayableMove(m) } -> std::convertible_to<bool>;
    { node.isPlayableLineMove(m) } -> std::convertible_to<bool>;
    { node.killerFits(m, m) } -> std::convertible_to<bool>;
    { node.sideToMoveInCheck() } -> std::convertible_to<bool>;
    { node.playMove(m, flag) } -> std::convertible_to<MoveOutcome>;
    node.takeBack();
    node.rewardMove(flag, depth, ply, m);
    node.doNullMove();
    { node.readTTEntry() } -> std::convertible_to<TTEntry>;
    node.writeTTEntry(value, type, value, m, value);
    node.reportMsg(msg);
    { node.timeIsUp(value) } -> std::convertible_to<bool>;
    { node.stopRequested() } -> std::convertible_to<bool>;
};

// The root node: besides the inner operations, the node count its best-line reports carry (64
// bits, as the interface shows it), the choice among equally good root lines, and the stack depth
// that alphaBeta restores when a fatal error unwinds the search.
template <class N>
concept RootNode = SearchNode<N> && requires(N& node, bool flag, std::span<const RootCandidate> candidates,
                                             std::size_t depth) {
    { node.nodeCount() } -> std::convertible_to<int64_t>;
    { node.pickAmongBest(flag, candidates) } -> std::convertible_to<RootCandidate>;
    { node.stackDepth() } -> std::convertible_to<std::size_t>;
    node.restoreStack(depth);
};
