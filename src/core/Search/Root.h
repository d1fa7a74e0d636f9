#pragma once
// The top of the search: the entry alphaBeta, which runs one iteration depth with an aspiration
// window and a full-window re-search, and the root search below it, which orders the root moves,
// searches each one (clock and stop check, extension, null-window probe with late-move reduction,
// re-searches), folds every result into the root's node state and chooses the line to play.
//
// Written against a node type N of the concept RootNode (Search/SearchNode.h): the inner search's
// node plus the root's own operations; instantiated for GameNode in Root.cpp.

#include <cstdint>
#include <vector>

#include "Search/GameNode.h"
#include "Search/Path.h"
#include "Search/SearchNode.h"
#include "Search/SearchTypes.h"
#include "Struct/Scores.h"

// What one iteration yields. A completed iteration: its score, its principal variation (beginning
// with the chosen root move) and the root moves in the order for the next iteration. An iteration
// given up (clock or stop request): aborted, the previous score (0 when none), the previous line and
// no root moves; partialPv/partialScore then hold the best root line this iteration had finished
// before it was given up (empty when it had finished none).
struct SearchResult {
    int32_t score = 0;
    std::vector<Move> pv;
    std::vector<Move> rootMoves;
    bool aborted = false;
    std::vector<Move> partialPv;
    int32_t partialScore = 0;
};

// What one root search yields besides its final PVState: (score, line, root moves); partialPv and
// partialScore as in SearchResult. The line is empty after a fail low or an abort.
struct RootResult {
    int32_t score = 0;
    std::vector<Move> line;
    std::vector<Move> rootMoves;
    std::vector<Move> partialPv;
    int32_t partialScore = 0;
};

// Iterations of this depth and deeper report each root move as it is searched (they take long
// enough for the interface to show progress).
inline constexpr int32_t currMoveReportDepth = 7;

// One iteration of depth abc.maxdepth at the node's current position: an aspiration search about
// abc.lastscore (half-width abc.window) when there is one, repeated with the full window when it
// fails (score on or outside a bound, or no line); otherwise one full-window search. The node
// counter of the node's state keeps counting; the position stack is as before, also on an error.
template <RootNode N> SearchResult alphaBeta(N& node, const ABC& abc);

// The root search of one iteration inside the window (alpha, beta), run on st (draft is set to
// depth). Root moves: rootmvs with lastpv's first move in front, or, without rootmvs, the node's own
// move list. aspiration only silences "Failed low at root!".
template <RootNode N>
RootResult pvRootSearch(N& node, PVState& st, int32_t alpha, int32_t beta, int32_t depth,
                        const std::vector<Move>& lastpv, const std::vector<Move>& rootmvs, bool aspiration);

// The depth at which a later root move is probed: d1 (the child depth) for a move that gives check,
// carries the capture/evasion flag (bit 18), asked for an extension, or when d1 < 2; else d1 reduced
// by reduction table B at (d1, movno), not below 0.
int32_t rootReducedDepth(int32_t d1, int32_t movno, bool givesCheck, Move m, int32_t exten);

#include "Search/RootImpl.h"

// The game node's instantiations live in Root.cpp (declaring them checks GameNode against the
// concepts, which is why its whole header is included above).
extern template SearchResult alphaBeta<GameNode>(GameNode&, const ABC&);
extern template RootResult pvRootSearch<GameNode>(GameNode&, PVState&, int32_t, int32_t, int32_t,
                                                  const std::vector<Move>&, const std::vector<Move>&, bool);
