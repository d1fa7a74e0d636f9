#pragma once
// Time allotment: how long the current move may take, from the engine's clock as "go" gives it.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// Moves assumed to remain until the time control, by absolute score in hundreds (index 0..8).
inline constexpr std::array<int32_t, 9> movesLeftTable{30, 28, 24, 18, 12, 10, 8, 6, 3};

// Moves assumed to remain for a score: the table entry of |score| div 100, 800 and above taking the last.
int32_t movesLeftFor(int32_t score);

// (budget, hard limit) in ms for remaining time, increment, moves to go (0: unknown) and score.
// Computed in 64 bits; a result outside the 32-bit range saturates. (0, 0) without a clock.
std::pair<int32_t, int32_t> timeForMove(int32_t remaining, int32_t inc, int32_t movesToGo, int32_t score);

// The budget adjusted by the score: 4/5 when winning (above 25), 6/5 when losing (below -25), floor division.
int32_t scoreAdjustTime(int32_t budget, int32_t score);

// The reserve kept on the clock whatever the budget says: it covers the time between the interface's
// "go" and our "bestmove" that the search does not see (pipes, scheduling, reading the clock late).
int64_t clockSafetyMargin(int32_t remaining);

// A move whose cap is below this may not finish its first depth either: the first depth of an ordinary
// position takes a millisecond, but one full of captures and checks can take longer than such a move has.
inline constexpr int64_t firstDepthCutBelowMs = 1000;
// The least time a first depth cut by the clock is given, when the clock holds twice that: enough for
// the first depth of an ordinary position.
inline constexpr int64_t firstDepthLeastMs = 2;

// Sudden death keeps a reserve on the clock for this many moves still to come, at this cost each: a
// first depth, the round trip to the interface and the delays of a busy machine.
inline constexpr int64_t reserveMoves = 60;
inline constexpr int64_t reserveMsPerMove = 10;

// The longest a move may take, counted from its search start, in ms. Never more than the remaining time
// less the safety margin, and never more than a share of that plus half the increment. The share is one
// over the moves to go when given, else an eighth with an increment (at a steady state each move then
// spends about the increment and a reserve of four increments stays on the clock) and in sudden death a
// thirtieth of what lies beyond the reserve for the moves to come (nothing once the clock is down to it).
// With nothing left on the clock, half the increment. Never negative.
// Only meaningful when the search has a clock (remaining or increment not 0).
int64_t moveTimeCap(int32_t remaining, int32_t inc, int32_t movesToGo);

// When the first depth of a move must stop, in ms from its search start: nothing while the move's cap
// leaves the first depth room to finish; below that the cap, but at least firstDepthLeastMs when the
// clock holds twice that. Only meaningful when the search has a clock.
std::optional<int64_t> firstDepthStop(int32_t remaining, int32_t inc, int32_t movesToGo);
