#pragma once
// Iterative deepening of one "go" on the search thread, and the end of every search: one answer,
// sent after every progress line of the search.

#include <cstdint>
#include <memory>
#include <vector>

#include "Context/Context.h"
#include "Driver/TimeControl.h"

class EngineCtxMon;

// The engine's search context over ctx (one per engine: the random choice draws from its generator).
std::shared_ptr<EngineCtxMon> newEngineMonitor(const Ctx& ctx);

// Searches depth after depth from firstDepth on, keeping each completed depth's line in Chg, until the
// depth limit, the time plan or a stop ends the search; then answers.
void searchTheTree(const SearchLimits& limits, int32_t firstDepth, EngineCtxMon& mon);

// The body of a search thread: searchTheTree from the first depth under a handler for every exception.
// A failure is logged and reported as "info string ", then answered like a stop, so the engine is
// idle again and the interface still gets its one move.
void searchWrapper(SearchLimits limits, EngineCtxMon& mon);

// The line to answer with: pv when its first move is legal in root; otherwise a line of the first legal
// move, en-passant captures onto epTarget included (so a position with a legal move is always answered
// with one); empty only without legal moves.
std::vector<Move> answerLine(const std::vector<Move>& pv, const MyPos& root, const Ctx& ctx, int epTarget = -1);

// Ends the search: waits until every progress message already queued has been forwarded, so none
// follows the answer, then answers with the line (answerLine against the state's root position and
// its en-passant square).
void finishSearch(const std::vector<Move>& pv, const Ctx& ctx);
