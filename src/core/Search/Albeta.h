#pragma once
// The alpha-beta search below the root: the node procedure pvInnerSearch (null move, move list with
// killers, futility, late-move reductions, null-window re-searches, fail-hard bounds) and the
// quiescence search pvQSearch, with the bookkeeping they share with the root search.
//
// The search is written against a node type N (a template parameter; GameNode in the programs, a
// scripted tree in tests) whose operations the concept SearchNode in Search/SearchNode.h states.
// Every move made is taken back before the function that made it returns; the state of one search
// call travels in a PVState passed by reference.

#include <cstdint>
#include <optional>
#include <string>

#include "Search/GameNode.h"
#include "Search/Path.h"
#include "Search/Reductions.h"
#include "Search/SearchNode.h"
#include "Search/SearchTypes.h"

// Quiescence plies below the horizon after which a node stands pat (stops endless cross-checks).
inline constexpr int qsPlyCap = 64;
// Extension plies one line may collect; later checks and promotions are searched at the plain depth.
inline constexpr int32_t maxExtensionPlies = 3;
// The clock and a stop request are read when the count of moves made is a multiple of pollMask + 1
// (2048): often enough to stop in time, rarely enough to cost nothing.
inline constexpr int64_t pollMask = 2047;
// Futility pruning looks at nodes this many plies or fewer above the horizon.
inline constexpr int32_t futilityMaxDepth = 3;

// The clock and stop poll before a move is made: at every 2048th counted move a stop request, and
// (iterations after the first, with a stop time) the clock; when it fires, "Albeta: search abort!"
// is sent, abort is set and the result is true.
template <SearchNode N> bool pollAbort(N& node, PVState& st);

// Whether the clock ends the search here: only in iterations after the first that have a stop time
// (the first must complete a line), at a poll point, once the stop time has passed.
template <SearchNode N> bool clockRunOut(N& node, const PVState& st);

// Gives the search call up: sends "Albeta: search abort!", sets abort; true.
template <SearchNode N> bool giveUpSearch(N& node, PVState& st);

// Transposition-table probe: counts a retrieval (and a success for depth > 0); the entry's move
// when its depth and type are positive. The game node's probe always answers "no entry", so in the
// programs the branches that use an entry (here and in the move loop, marked "kept") are never taken.
template <SearchNode N> std::optional<Move> ttProbe(N& node, PVState& st);

// At a PV node (ownnt), unless short or abort is set: when line has fewer moves than limit, sends
// "Short - " label " : d = " limit ", path = " line and sets short (clearing abort). A debugging aid
// that finds lines cut short (by pruning or the table) where a full one was due: every call site
// has a label of its own ("cpl 1", "cpl 8", ...), so a report tells which step produced the line.
template <SearchNode N>
void shortPathCheck(N& node, PVState& st, NodeType ownnt, const char* label, int32_t limit, const Path& line);

// The node's moves in search order: the first of firstMoves, the first list without it, the
// playable killers, then the second list without the killers and without it.
template <SearchNode N>
void nodeMoveList(N& node, const PVState& st, MoveSpan firstMoves, const Killer& killer, int32_t depth, bool forpv,
                  MoveList& out);

// The line of a node without moves: score sc, depth 0, no moves, origin "static: " sc.
Path staticResult(int32_t sc);

// Searches the current position to depth d inside the window (alpha, beta) and returns its best
// line for the side to move there (fail-hard), or alpha's line when nothing beats alpha.
template <SearchNode N>
Path pvInnerSearch(N& node, PVState& st, const ParentState& parent, const Path& alpha, const Path& beta, int32_t d,
                   MoveSpan pvcont, int32_t nullAllow);

// Settles the current position by captures and promotions (every evasion in check) inside
// (alpha, beta); z counts the evasion plies.
template <SearchNode N> int32_t pvQSearch(N& node, PVState& st, int32_t alpha, int32_t beta, int32_t z);

// Whether quiet moves of this node are pruned (non-PV node, depth 1..3, far below alpha).
template <SearchNode N> bool futilityFlag(N& node, const ParentState& parent, int32_t d, int32_t alpha);

// The null-move test before a node's moves; true when the node is cut off.
template <SearchNode N>
bool nullMoveStep(N& node, PVState& st, const ParentState& parent, const Path& beta, int32_t d, int32_t nullAllow);

#include "Search/AlbetaImpl.h"

// The game node's instantiations live in Albeta.cpp (declaring them checks GameNode against the
// concepts, which is why its whole header is included above).
extern template Path pvInnerSearch<GameNode>(GameNode&, PVState&, const ParentState&, const Path&, const Path&,
                                             int32_t, MoveSpan, int32_t);
extern template int32_t pvQSearch<GameNode>(GameNode&, PVState&, int32_t, int32_t, int32_t);
extern template bool pollAbort<GameNode>(GameNode&, PVState&);
extern template std::optional<Move> ttProbe<GameNode>(GameNode&, PVState&);
extern template void shortPathCheck<GameNode>(GameNode&, PVState&, NodeType, const char*, int32_t, const Path&);
extern template void nodeMoveList<GameNode>(GameNode&, const PVState&, MoveSpan, const Killer&, int32_t, bool,
                                            MoveList&);
