/*
 * Handles the interface's "go" and "stop" commands. doGo reads the working flag and the engine's
 * side from Chg, refuses while a search runs and ignores pondering. Otherwise it builds
 * SearchLimits from that side's clock options and the depth option, falling back to the "maxDepth"
 * setting or 20. startSearch resets the stop flag, marks Chg working and hands the limits to a new
 * thread running searchWrapper. doStop raises the stop flag and joins that thread, then clears the
 * working state.
 */
#include "Driver/Go.h"

#include <algorithm>

#include "Search/GameNode.h"

std::tuple<int32_t, int32_t, int32_t> goTimeParams(const std::vector<GoOption>& opts, Color c) {
    const SearchLimits clock{.remaining = findTimeOpt(c, opts).value_or(0),
                             .increment = findIncOpt(c, opts).value_or(0)};
    // When the limits are not a clock, moves-to-go is dropped as well, so all three are 0.
    if (!clock.hasClock()) return {0, 0, 0};
    return {clock.remaining, clock.increment, getMovesToGo(opts).value_or(0)};
}

void doGo(const std::vector<GoOption>& opts, Driver& d) {
    const Ctx& ctx = d.ctx;
    ctxLog("Info", "Go: " + showGoOptionList(opts), ctx);
    // Both values come from one inspectChg call, so they are read together.
    const auto [working, side] = inspectChg(ctx, [](const Chg& c) { return std::pair(c.working, c.forColor); });
    if (working) {
        ctxLog("Warn", "GUI sent Go while I'm working...", ctx);
        return;
    }
    GoOption ponder;
    ponder.kind = GoOption::Ponder;
    // The ponder option is recognised by comparing each option with a GoOption whose kind is
    // Ponder.
    if (std::find(opts.begin(), opts.end(), ponder) != opts.end()) {
        ctxLog("Info", "Just ponder: ignored", ctx);
        return;
    }
    const auto [remaining, inc, movesToGo] = goTimeParams(opts, side);
    const GConfig config = readChgConfig(ctx);
    SearchLimits limits{.remaining = remaining,
                        .increment = inc,
                        .movesToGo = movesToGo,
                        .maxDepth = getDepth(opts).value_or(config->getIntParamOr("maxDepth", 20)),
                        .clockNamed = findTimeOpt(side, opts).has_value()};
    startSearch(limits, d);
}

void startSearch(const SearchLimits& limits, Driver& d) {
    const Ctx& ctx = d.ctx;
    const int32_t ms = currMilli();
    ctxLog("Info",
           "Start at " + std::to_string(ms) + " to search: " + std::to_string(limits.remaining) + " / " +
               std::to_string(limits.increment) + " / " + std::to_string(limits.movesToGo) + " - maximal " +
               std::to_string(limits.maxDepth) + " plys",
           ctx);
    // The previous search has answered (working was false); its thread ends right after its answer.
    if (d.searchThread.joinable()) d.searchThread.join();
    // The flag is cleared before the thread starts; otherwise a stop left over from the previous
    // search would end this one at once.
    ctx.stopFlag->store(false);
    modifyChg(ctx, [&](Chg& c) {
        c.working = true;
        c.srchStrtMs = ms;
        c.engState = initGameState(c.engState);
        c.srchStrtNodes = c.engState.nodeTotal;
    });
    const uint64_t serial = ++d.searchSerial;
    // The thread receives its own copy of limits. The serial is stored in Chg only after the
    // thread has been created.
    d.searchThread = std::thread([limits, mon = d.monitor] { searchWrapper(limits, *mon); });
    modifyChg(ctx, [&](Chg& c) { c.searchThread = serial; });
}

void doStop(Driver& d) {
    const Ctx& ctx = d.ctx;
    // With no joinable thread, no stop is signalled, but working is still cleared below.
    if (d.searchThread.joinable()) {
        ctx.stopFlag->store(true);
        d.searchThread.join();
    }
    modifyChg(ctx, [](Chg& c) {
        c.working = false;
        c.searchThread.reset();
    });
}
