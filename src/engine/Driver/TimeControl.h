#pragma once
// The time plan of one search: how long the move may take, from the engine's clock as "go" gives it,
// and the two questions the deepening asks of it: when a depth must stop, and whether to begin another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

// The limits of one search as "go" gives them.
struct SearchLimits {
    int32_t remaining = 0;   // the engine's clock in ms, 0 when absent
    int32_t increment = 0;   // its increment per move in ms, 0 when absent
    int32_t movesToGo = 0;   // 0 when absent
    int32_t maxDepth = 20;   // depth limit
    bool clockNamed = false; // "go" named the engine's clock, though it may hold 0
    // Whether the search runs under a clock. A clock the interface names is one even when it has run
    // out: searching on without a limit would lose the game on time. Otherwise 0 reads as absent, and an
    // empty clock with an increment is still a clock.
    bool hasClock() const { return clockNamed || remaining != 0 || increment != 0; }
};

// Moves assumed to remain until the time control, by absolute score in hundreds (index 0..8).
inline constexpr std::array<int32_t, 9> movesLeftTable{30, 28, 24, 18, 12, 10, 8, 6, 3};

// Moves assumed to remain for a score: the table entry of |score| div 100, 800 and above taking the last.
int32_t movesLeftFor(int32_t score);

// (budget, hard limit) in ms for the clock of limits (moves to go 0: unknown) and score. Computed in
// 64 bits; a result outside the 32-bit range saturates. (0, 0) without a clock.
std::pair<int32_t, int32_t> timeForMove(const SearchLimits& limits, int32_t score);

// The budget adjusted by the score: 4/5 when winning (above 25), 6/5 when losing (below -25), floor division.
int32_t scoreAdjustTime(int32_t budget, int32_t score);

// The margin kept on the clock whatever the budget says: it covers the time between the interface's
// "go" and our "bestmove" that the search does not see (pipes, scheduling, reading the clock late).
int64_t clockSafetyMargin(int32_t remaining);

// A clock without moves to go keeps a reserve beyond the margin for this many moves still to come, at
// this cost each: a first depth, the round trip to the interface and the delays of a busy machine.
inline constexpr int64_t reserveMoves = 60;
inline constexpr int64_t reserveMsPerMove = 10;
inline constexpr int64_t clockReserveMs = reserveMoves * reserveMsPerMove;

// The least time a first depth is given, when the clock holds twice that: enough for the first depth
// of an ordinary position, even when the cap is smaller.
inline constexpr int64_t firstDepthLeastMs = 2;

// The longest a move may take, counted from its search start, in ms; never more than the remaining time
// less the safety margin. With moves to go, an equal share of that plus half the increment. Otherwise
// only what lies beyond the reserve is shared out (nothing once the clock is down to it): an eighth of
// it plus half the increment with an increment, a thirtieth in sudden death. With nothing left on the
// clock, half the increment. Never negative. Only meaningful when the search has a clock.
int64_t moveTimeCap(int32_t remaining, int32_t inc, int32_t movesToGo);

// When the first depth of a move must stop, in ms from its search start: nothing without a clock;
// otherwise the cap, but at least firstDepthLeastMs when the clock holds twice that. The first depth
// of an ordinary position takes a millisecond, but one full of captures and checks can take seconds.
// A clock named but empty has a cap of half its increment; without one the cap is 0 and the move
// answers at once.
std::optional<int64_t> firstDepthStop(const SearchLimits& limits);

// What the clock says of a completed depth: the figures its log lines show and the plan's questions read.
struct DepthClock {
    int32_t budget = 0;     // timeForMove for the depth's score
    int32_t hardLimit = 0;  // the longest the next depth may take, from timeForMove
    int32_t adjusted = 0;   // the budget after scoreAdjustTime
    int64_t elapsed = 0;    // ms from the search start to the depth's end
    int64_t timeLeft = 0;   // ms from the depth's end to the deadline, the search start plus the adjusted budget
};

// One search's time plan, fixed at its start. Two limits meet in it: the budget and hard limit of
// timeForMove, which decide after each depth whether to go on, and the move's cap, the most the move
// may take at all, which bounds every depth's stop time. Without a clock no depth has a stop time
// and only the depth limit ends the deepening.
class TimePlan {
public:
    TimePlan(const SearchLimits& limits, int32_t searchStart);
    // The stop time of the depth about to begin, a clock reading (0: none). The first depth stops at
    // firstDepthStop; a later one at the hard limit after the previous depth's end, but never past the
    // cap.
    int32_t stopTime(const std::optional<DepthClock>& previous) const;
    // The clock of a depth that ended at the clock reading now with score.
    DepthClock afterDepth(int32_t now, int32_t score) const;
    // Whether to begin a depth after depth, whose search returned rootMoves root moves: not once at
    // most half the adjusted budget is left, not after the fourth depth with a single root move, and
    // not when the cap leaves the next depth no time.
    bool startAnotherDepth(const DepthClock& c, int32_t depth, size_t rootMoves) const;

private:
    // The next depth's stop in ms from the search start.
    int64_t nextStopOffset(const DepthClock& c) const;

    SearchLimits limits_;
    int32_t start_;
    int64_t moveCap_ = 0;
    std::optional<int64_t> firstStop_;
};
