#pragma once
// The line arithmetic that the search does not use: maximum and minimum, numbers as lines, sums and
// differences of two lines, absolute value, sign, the refused product and a line given another's score.
// Apart from Search/Path.h because nothing in the programs calls them, only their tests do; they are
// defined in Path.cpp beside the arithmetic the search uses.

#include <cstdint>

#include "Search/Path.h"

// a when its score is greater than b's, otherwise b.
const Path& pathMax(const Path& a, const Path& b);
// a when its score is at most b's, otherwise b.
const Path& pathMin(const Path& a, const Path& b);

// The number n as a line: depth 0, no moves, origin "fromInteger".
Path pathFromInteger(int32_t n);
// Sum: scores added (32-bit wrap); depth and moves of b when b's depth is greater, else of a; origin a + b.
Path operator+(const Path& a, const Path& b);
// Difference: as the sum, with b's score subtracted.
Path operator-(const Path& a, const Path& b);
// a when its score is 0 or more, else -a.
Path pathAbs(const Path& a);
// Score -1, 0 or 1 by the sign of a's score; everything else kept.
Path pathSignum(const Path& a);
// Lines cannot be multiplied: fails with "Path multiplication!".
[[noreturn]] Path pathMultiply(const Path& a, const Path& b);

// Line a given the score of line b: a's moves and depth, b's score, origin combined.
Path combineLines(const Path& a, const Path& b);
