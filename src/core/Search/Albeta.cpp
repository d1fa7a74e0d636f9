/*
 * Compiles the search templates for the game node once, so every unit seeing the header's extern
 * declarations links to these copies, checks the game node against the node concept, and defines
 * the static line.
 */
#include "Search/Albeta.h"

#include "Search/GameNode.h"
#include "Search/SearchNode.h"

static_assert(SearchNode<GameNode>);

// Depth 0 and no moves mark a line ending at this position.
Path staticResult(int32_t sc) { return Path{sc, 0, Seq{}, Orig::labelNum("static: ", sc)}; }

template Path pvInnerSearch<GameNode>(GameNode&, PVState&, const ParentState&, const Path&, const Path&, int32_t,
                                      MoveSpan, int32_t);
template int32_t pvQSearch<GameNode>(GameNode&, PVState&, int32_t, int32_t, int32_t);
template bool pollAbort<GameNode>(GameNode&, PVState&);
template std::optional<Move> ttProbe<GameNode>(GameNode&, PVState&);
template void shortPathCheck<GameNode>(GameNode&, PVState&, NodeType, const char*, int32_t, const Path&);
template void nodeMoveList<GameNode>(GameNode&, const PVState&, MoveSpan, const Killer&, int32_t, bool, MoveList&);
