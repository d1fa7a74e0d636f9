#pragma once
// Late-move reduction tables: 15 depths x 63 move numbers, cell (d, m) = ceil(ln d * ln m / K),
// with K = 13 for table A (node still on its first line) and K = 8 for table B.

#include <array>
#include <cstdint>

inline constexpr int reductionCells = 945;
using ReductionTable = std::array<int32_t, reductionCells>;

// Table A (K = 13.0), built once at program start.
extern const ReductionTable reductionTableA;
// Table B (K = 8.0), built once at program start.
extern const ReductionTable reductionTableB;

// Cell of (d, m), both clamped first: d into 1..15, m into 1..63.
constexpr int reductionIndex(int d, int m) {
    const int dc = d < 1 ? 1 : (d > 15 ? 15 : d);
    const int mc = m < 1 ? 1 : (m > 63 ? 63 : m);
    return (dc - 1) * 63 + (mc - 1);
}
