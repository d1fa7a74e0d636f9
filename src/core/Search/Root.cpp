/*
 * Instantiates both root templates for GameNode, after a compile-time check that GameNode
 * satisfies RootNode.
 */
#include "Search/Root.h"

#include "Search/GameNode.h"
#include "Search/SearchNode.h"

static_assert(RootNode<GameNode>);

template SearchResult alphaBeta<GameNode>(GameNode&, const ABC&);
template RootResult pvRootSearch<GameNode>(GameNode&, PVState&, int32_t, int32_t, int32_t, const std::vector<Move>&,
                                           const std::vector<Move>&, bool);
