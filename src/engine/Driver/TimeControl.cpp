#include "Driver/TimeControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Struct/IntegerOps.h"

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

std::pair<int32_t, int32_t> timeForMove(int32_t remaining, int32_t inc, int32_t movesToGo, int32_t score) {
    if (inc == 0 && remaining == 0) return {0, 0};
    const int64_t rem = remaining;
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
    // A clock that the increment does not refill must last: with moves to go each move gets its equal
    // share (the budget below 8 s ignores the count and would overspend until the last moves), and in
    // sudden death an eighth per move would empty it within some forty moves, so the share is that of a
    // game with thirty moves still to play.
    if (movesToGo > 0 || inc > 0) {
        const int64_t share = movesToGo > 0 ? movesToGo : 8;
        return std::min(available, available / share + halfInc);
    }
    // Yet thirty is a guess: a game that goes on would shrink the clock by a thirtieth a move until the
    // fixed cost of every answer empties it. The reserve pays for the moves beyond the guess.
    const int64_t spendable = available - reserveMoves * reserveMsPerMove;
    return spendable > 0 ? spendable / movesLeftTable[0] : 0;
}

std::optional<int64_t> firstDepthStop(int32_t remaining, int32_t inc, int32_t movesToGo) {
    const int64_t cap = moveTimeCap(remaining, inc, movesToGo);
    if (cap >= firstDepthCutBelowMs) return std::nullopt;
    const int64_t least = std::min<int64_t>(firstDepthLeastMs, std::max<int64_t>(remaining, 0) / 2);
    return std::max(cap, least);
}
