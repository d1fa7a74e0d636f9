#include "Driver/TimeControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "Struct/IntegerOps.h"
#include "Struct/Struct.h"

namespace {

int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t movesLeftFor(int32_t score) {
    const int64_t a = std::abs(static_cast<int64_t>(score));
    const int64_t q = a / 100;
    return movesLeftTable[static_cast<size_t>(q < 8 ? q : 8)];
}

std::pair<int32_t, int32_t> timeForMove(const SearchLimits& limits, int32_t score) {
    if (!limits.hasClock()) return {0, 0};
    const int64_t rem = limits.remaining;
    const int64_t inc = limits.increment;
    const int32_t movesToGo = limits.movesToGo;
    int64_t budget;
    if (rem > 0 && rem < 8000)
        budget = 200;
    else if (rem == 0 && inc < 1500)
        budget = 200;
    else
        budget = inc + floorDiv(rem, movesToGo > 0 ? movesToGo : movesLeftFor(score));
    const double b = static_cast<double>(budget);
    const double d = rem - budget >= 0 ? static_cast<double>(rem - budget) : 0.0;
    // With nothing left beyond the budget the spread term vanishes; testing for it first also keeps
    // a budget of 0 or less from dividing by zero.
    double x = b;
    if (d > 0) {
        const double m = d <= b ? b : d;
        x = b + (0.01 + 0.49 * b / m) * d;
    }
    const int64_t r = static_cast<int64_t>(std::nearbyint(x));
    const int64_t hard = rem - 20 > r ? r : rem - 20;
    return {saturate32(budget), saturate32(hard)};
}

int32_t scoreAdjustTime(int32_t budget, int32_t score) {
    const int64_t b = budget;
    if (score > 25) return saturate32(floorDiv(b * 4, 5));
    if (score < -25) return saturate32(floorDiv(b * 6, 5));
    return budget;
}

int64_t clockSafetyMargin(int32_t remaining) {
    const int64_t rem = std::max<int64_t>(remaining, 0);
    return std::min<int64_t>(1000, 30 + rem / 32);
}

int64_t moveTimeCap(int32_t remaining, int32_t inc, int32_t movesToGo) {
    const int64_t halfInc = inc > 0 ? static_cast<int64_t>(inc) / 2 : 0;
    if (remaining <= 0) return halfInc;
    const int64_t available = static_cast<int64_t>(remaining) - clockSafetyMargin(remaining);
    if (available <= 0) return 0;
    // A clock with moves to go is refilled at the time control: each move gets its equal share (the
    // budget below 8 s ignores the count and would overspend until the last moves).
    if (movesToGo > 0) return std::min(available, available / movesToGo + halfInc);
    // Any other clock must last a game of unknown length. A share of what is left shrinks with the clock
    // until the fixed cost of every answer, which no share controls, empties it; the reserve pays for
    // those answers, and a move at or under it answers after its first depth.
    const int64_t spendable = available - clockReserveMs;
    if (spendable <= 0) return 0;
    // With an increment a move spends about the increment once four increments lie beyond the reserve,
    // and less below that, so the clock climbs back far above the increment.
    if (inc > 0) return std::min(available, spendable / 8 + halfInc);
    // In sudden death the share of a game with thirty moves still to play.
    return spendable / movesLeftTable[0];
}

std::optional<int64_t> firstDepthStop(const SearchLimits& limits) {
    if (!limits.hasClock()) return std::nullopt;
    const int64_t cap = moveTimeCap(limits.remaining, limits.increment, limits.movesToGo);
    const int64_t least = std::min<int64_t>(firstDepthLeastMs, std::max<int64_t>(limits.remaining, 0) / 2);
    return std::max(cap, least);
}

TimePlan::TimePlan(const SearchLimits& limits, int32_t searchStart)
    : limits_(limits), start_(searchStart), firstStop_(firstDepthStop(limits)) {
    if (limits.hasClock()) moveCap_ = moveTimeCap(limits.remaining, limits.increment, limits.movesToGo);
}

int32_t TimePlan::stopTime(const std::optional<DepthClock>& previous) const {
    std::optional<int64_t> offset;
    if (!previous)
        offset = firstStop_;
    else if (limits_.hasClock())
        offset = nextStopOffset(*previous);
    if (!offset) return 0;
    // 0 would read as "no limit".
    const int32_t t = wrapAdd(start_, static_cast<int32_t>(*offset));
    return t == 0 ? -1 : t;
}

DepthClock TimePlan::afterDepth(int32_t now, int32_t score) const {
    DepthClock c;
    std::tie(c.budget, c.hardLimit) = timeForMove(limits_, score);
    c.adjusted = scoreAdjustTime(c.budget, score);
    c.elapsed = millisBetween(start_, now);
    c.timeLeft = static_cast<int64_t>(c.adjusted) - c.elapsed;
    return c;
}

bool TimePlan::startAnotherDepth(const DepthClock& c, int32_t depth, size_t rootMoves) const {
    if (c.adjusted > 0 && c.timeLeft <= floorDiv(c.adjusted, 2)) return false;
    if (c.adjusted > 0 && rootMoves == 1 && depth >= 4) return false;
    // A depth with no time left would only be given up at once.
    return !limits_.hasClock() || nextStopOffset(c) > c.elapsed;
}

int64_t TimePlan::nextStopOffset(const DepthClock& c) const {
    return std::min<int64_t>(c.elapsed + c.hardLimit, moveCap_);
}
