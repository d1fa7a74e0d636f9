#pragma once
// Late-move reduction tables: 15 depths x 63 move numbers, cell (d, m) = ceil(ln d * ln m / K),
// with K = 13 for table A (node still on its first line) and K = 8 for table B.

#include <array>
#include <cstddef>
#include <cstdint>

// Depths and move numbers the tables tell apart; deeper nodes and later moves share the last cell.
inline constexpr int reductionDepths = 15;
inline constexpr int reductionMoveNumbers = 63;
inline constexpr int reductionCells = reductionDepths * reductionMoveNumbers;
using ReductionTable = std::array<int32_t, reductionCells>;
// The K of each table: the smaller, the deeper the reduction (moves off the first line are cut more).
inline constexpr double reductionDivisorA = 13.0;
inline constexpr double reductionDivisorB = 8.0;

// Table A (K = 13.0), built once at program start.
extern const ReductionTable reductionTableA;
// Table B (K = 8.0), built once at program start.
extern const ReductionTable reductionTableB;

// Cell of (d, m), both clamped first: d into 1..15, m into 1..63.
constexpr int reductionIndex(int d, int m) {
    const int dc = d < 1 ? 1 : (d > reductionDepths ? reductionDepths : d);
    const int mc = m < 1 ? 1 : (m > reductionMoveNumbers ? reductionMoveNumbers : m);
    return (dc - 1) * reductionMoveNumbers + (mc - 1);
}

// The depth of a late quiet move's first search: d1 less the table's cell at (d1, movno), not below 0.
inline int32_t lateMoveDepth(const ReductionTable& table, int32_t d1, int32_t movno) {
    const int32_t r = d1 - table[static_cast<std::size_t>(reductionIndex(d1, movno))];
    return r >= 0 ? r : 0;
}
