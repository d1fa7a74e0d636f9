#pragma once
// Scores, bounds and margins that the evaluation, the search, the driver and the runner share.
// Scores are centipawns from the side to move's view, in 32-bit arithmetic.

#include <cstdint>

// The score of a side that is checkmated, negated; also the value of a move that leaves the mover's
// king en prise, which the search treats as illegal.
inline constexpr int32_t mateValue = 20000;
// Scores at or beyond this bound either way are mates, counted down by their distance in plies; no
// static evaluation reaches it.
inline constexpr int32_t mateBound = 19745;

// The bounds of a full-window search: the smallest and the largest 32-bit integer, 2000 inside, so
// that the window arithmetic never wraps.
inline constexpr int32_t fullWindowLower = -2147481648;
inline constexpr int32_t fullWindowUpper = 2147481647;

// Width of the null window of a probe: a move is probed on (alpha - 4, alpha) in its child's view.
inline constexpr int32_t nullWindowWidth = 4;
// Half-width of the aspiration window about the previous depth's score: the engine's and the runner's.
inline constexpr int32_t engineAspirationWindow = 24;
inline constexpr int32_t runnerAspirationWindow = 16;

// Futility: at remaining depth d (1 to 3), a quiet move is not searched when the static score plus
// futilityMarginPerPly * d - futilityMarginOffset does not reach alpha.
inline constexpr int32_t futilityMarginPerPly = 150;
inline constexpr int32_t futilityMarginOffset = 75;
// Delta pruning: quiescence gives up a node whose static score lies this far below alpha.
inline constexpr int32_t deltaMargin = 1100;
// Quiescence's score for a side in check whose chain of checks has run on with room to escape (the chain
// counter, which each check with three or more evasions raises, has reached 2): a shade below a draw,
// bounded to the window, in place of a search of the evasions.
inline constexpr int32_t checkChainScore = -4;

// Null move: searched nullMoveReduction plies shallower, and it cuts off when it holds the score
// nullMoveMargin below beta.
inline constexpr int32_t nullMoveReduction = 3;
inline constexpr int32_t nullMoveMargin = 8;

// Root moves whose scores lie within this many points of the best one are near-equal: the engine
// picks one of them at random.
inline constexpr int32_t nearBestWindow = 4;
