/*
 * Fills both late-move reduction tables once during static initialization, rounding each cell up,
 * so any positive fraction counts as a whole ply; e.g. d = 15, m = 63, K = 8 gives 1.40, stored as
 * 2.
 */
#include "Search/Reductions.h"

#include <cmath>

namespace {
ReductionTable makeReductionTable(double k) {
    ReductionTable t{};
    for (int d = 1; d <= reductionDepths; ++d)
        for (int m = 1; m <= reductionMoveNumbers; ++m) {
            // Row 1 and column 1 are all 0, since ln 1 = 0.
            const double q = std::log(static_cast<double>(d)) * std::log(static_cast<double>(m)) / k;
            const auto r = static_cast<int32_t>(q);  // truncation toward zero, then up to the ceiling
            t[static_cast<std::size_t>(reductionIndex(d, m))] = r < q ? r + 1 : r;
        }
    return t;
}
}  // namespace

const ReductionTable reductionTableA = makeReductionTable(reductionDivisorA);
const ReductionTable reductionTableB = makeReductionTable(reductionDivisorB);
