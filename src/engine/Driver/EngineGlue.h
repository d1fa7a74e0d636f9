#pragma once
// The search bound to the running engine: its CtxMon turns the search's messages into progress
// messages and log lines, reads the engine's clock and passes on a "stop"; searchAtDepth runs one
// iteration of the search on the engine's state.

#include <cstdint>
#include <optional>
#include <vector>

#include "Context/Context.h"
#include "Search/SearchTypes.h"

// The engine's context for the search. One lives as long as the engine, so the random choice among
// equal root moves draws from one generator; it is used by one search thread at a time.
class EngineCtxMon final : public CtxMon {
public:
    explicit EngineCtxMon(Ctx ctx) : ctx_(std::move(ctx)) {}
    // LogMes: an "Info" log line; BestMv: an Info message; CurrMv: InfoCM; InfoStr: InfoS.
    void ctxReport(const SearchMsg& msg) override;
    // currMilli.
    int32_t ctxElapsed() override { return currMilli(); }
    // The engine's stop flag, or the stop time set by limitStopQuery once it has passed.
    bool ctxStopRequested() override {
        return ctx_.stopFlag->load(std::memory_order_relaxed) ||
               (stopTime_ != 0 && millisBetween(stopTime_, currMilli()) > 0);
    }
    // Makes the stop query answer yes after the clock reading stopTime as well (0: only on a stop). The
    // search reads the clock itself only from its second depth on; this is how a first depth hears of
    // its stop time. Set on the search thread.
    void limitStopQuery(int32_t stopTime) { stopTime_ = stopTime; }
    const Ctx& ctx() const { return ctx_; }

private:
    Ctx ctx_;
    int32_t stopTime_ = 0;
};

// One iteration's outcome: line, score, root moves in their next order, the state after the search,
// and whether the iteration was given up (clock or stop) instead of completed; then partialPv holds the
// best root line it had finished before (empty when none).
struct DepthResult {
    std::vector<Move> pv;
    int32_t score = 0;
    std::vector<Move> rootMoves;
    MyState state;
    bool aborted = false;
    std::vector<Move> partialPv;
    int32_t partialScore = 0;
};

// Announces depth d, searches state's current position to d (stop time 0: no limit) and reports the
// result as an Info message (unless given up) and a "score ... path [...]" log line.
DepthResult searchAtDepth(int32_t d, int32_t stopTime, MyState state, std::optional<int32_t> lastScore,
                          const std::vector<Move>& lastPv, const std::vector<Move>& rootMoves, EngineCtxMon& mon);
