#include "Driver/EngineSearch.h"

#include <algorithm>
#include <array>
#include <exception>

#include "Driver/EngineGlue.h"
#include "Driver/GuiMoves.h"
#include "Driver/InfoLines.h"
#include "Driver/Replies.h"

namespace {

const char* const stoppedMessage = "searchTheTree terminated by exception: thread killed";

}  // namespace

std::shared_ptr<EngineCtxMon> newEngineMonitor(const Ctx& ctx) { return std::make_shared<EngineCtxMon>(ctx); }

std::vector<Move> answerLine(const std::vector<Move>& pv, const MyPos& root, const Ctx& ctx, int epTarget) {
    if (!pv.empty()) {
        if (legalMoveFor(root, epTarget, pv.front())) return pv;
        ctxLog("Error", "the search's line " + showMoveList(pv, "") + " does not begin with a legal move", ctx);
    }
    std::array<Move, maxLegalMoves> legal;
    if (legalMoves(root, epTarget, legal.data()) == 0) return {};
    ctxLog("Info", "no completed line: answering the first legal move " + showMove(legal[0]), ctx);
    return {legal[0]};
}

void finishSearch(const std::vector<Move>& pv, const Ctx& ctx) {
    ctx.infoChan->waitAllDone();
    const auto [root, epTarget] = inspectChg(ctx, [](const Chg& c) {
        return std::pair(c.engState.posStack.empty() ? std::nullopt : std::optional<MyPos>(currentPos(c.engState)),
                         c.rootEpTarget);
    });
    answerBestMove(root ? answerLine(pv, *root, ctx, epTarget) : std::vector<Move>{}, ctx);
}

void searchTheTree(const SearchLimits& limits, int32_t firstDepth, EngineCtxMon& mon) {
    const Ctx& ctx = mon.ctx();
    // The search start is set before the search thread starts and stays while it runs.
    const TimePlan plan(limits, inspectChg(ctx, [](const Chg& c) { return c.srchStrtMs; }));
    int32_t depth = firstDepth;
    std::optional<DepthClock> lastClock;
    std::optional<int32_t> lastScore;
    std::vector<Move> lastPv;
    std::vector<Move> rootMoves;
    std::vector<Move> completedPv;  // line of the deepest completed depth
    for (;;) {
        const Chg chg = readChg(ctx);
        const int32_t stopTime = plan.stopTime(lastClock);
        ctxLog("Info", "Time = " + std::to_string(limits.remaining) + " Timx = " + std::to_string(stopTime), ctx);
        // The search reads the clock itself only from its second depth on: a first depth hears of its
        // stop time through the stop query.
        mon.limitStopQuery(depth == 1 ? stopTime : 0);
        DepthResult r = searchAtDepth(depth, stopTime, chg.engState, lastScore, lastPv, rootMoves, mon);
        if (!r.aborted) {
            completedPv = r.pv;
            storeBestLine(r.pv, r.score, ctx);
            modifyChg(ctx, [&](Chg& c) { c.engState = std::move(r.state); });
        }
        const int32_t now = currMilli();
        const DepthClock clock = plan.afterDepth(now, r.aborted ? lastScore.value_or(r.score) : r.score);
        ctxLog("Info",
               "Depth " + std::to_string(depth) + " Score " + std::to_string(r.score) + " in ms " +
                   std::to_string(now) + " remaining " + std::to_string(clock.timeLeft) + " path " +
                   showMoveList(r.pv, ""),
               ctx);
        ctxLog("Info", "compTime: " + std::to_string(clock.budget) + " / " + std::to_string(clock.hardLimit), ctx);

        // A depth cut off by the clock or a stop answers from the deepest completed depth, unless the cut
        // depth had already finished a root line of its own, which is then the better informed one.
        const std::vector<Move>& bestSoFar = r.aborted && !r.partialPv.empty() ? r.partialPv : completedPv;
        if (ctx.stopFlag->load()) {
            if (ctx.quitFlag->load()) return;
            // The lines of a stopped search, sent before the answer like every other line of it.
            ctxLog("Error", stoppedMessage, ctx);
            ctx.infoChan->waitAllDone();
            ctx.guiChan->put(infoStringLine(stoppedMessage));
            finishSearch(bestSoFar, ctx);
            return;
        }
        if (r.aborted) {
            finishSearch(bestSoFar, ctx);
            return;
        }
        // Without a move on the board (mate or stalemate) no depth can tell more than the first.
        if (r.pv.empty()) {
            finishSearch(r.pv, ctx);
            return;
        }
        if (depth >= limits.maxDepth) {
            ctxLog("Info", "in searchTheTree: max depth reached", ctx);
            finishSearch(r.pv, ctx);
            return;
        }
        if (!plan.startAnotherDepth(clock, depth, r.rootMoves.size())) {
            finishSearch(r.pv, ctx);
            return;
        }
        if (!inspectChg(ctx, [](const Chg& c) { return c.working; })) {
            ctxLog("Info", "in searchTheTree: not working", ctx);
            finishSearch(r.pv, ctx);
            return;
        }
        ++depth;
        lastClock = clock;
        lastScore = r.score;
        lastPv = std::move(r.pv);
        rootMoves = std::move(r.rootMoves);
    }
}

namespace {

// The failure of a search: logged and reported, then answered like a stop from the last stored line.
void reportFailure(const std::string& what, const Ctx& ctx) {
    try {
        const std::string message = "searchTheTree terminated by exception: " + what;
        ctxLog("Error", message, ctx);
        ctx.infoChan->waitAllDone();
        if (!ctx.quitFlag->load()) ctx.guiChan->put(infoStringLine(message));
        const std::vector<Move> stored =
            inspectChg(ctx, [](const Chg& c) { return c.chgExtra ? c.chgExtra->pv : std::vector<Move>{}; });
        finishSearch(stored, ctx);
    } catch (...) {
        // Nothing is left to report with; at least the engine must not stay busy.
        modifyChg(ctx, [](Chg& c) { c.working = false; });
    }
}

}  // namespace

void searchWrapper(SearchLimits limits, EngineCtxMon& mon) {
    const Ctx& ctx = mon.ctx();
    try {
        const int32_t firstDepth = ctxIntParam("firstDepth", 1, ctx);
        searchTheTree(limits, firstDepth, mon);
    } catch (const std::exception& e) {
        reportFailure(e.what(), ctx);
    } catch (...) {
        reportFailure("unknown exception", ctx);
    }
}
