#include "Search/History.h"

#include "Struct/IntegerOps.h"

std::shared_ptr<HistoryTable> historyNew() { return std::make_shared<HistoryTable>(); }

namespace {
constexpr int cellOf(int a, int b, int d) { return ((a * 64) + b) * historyPlies + d; }
// Counters are 32-bit and wrap: a long analysis can push a busy cell past the smallest value.
void addWrapped(int32_t& cell, int32_t delta) {
    cell = wrapAdd(cell, delta);
}
}  // namespace

void histUpdate(HistoryTable& t, bool lower, int a, int b, int d) {
    if (d < 0 || d >= historyPlies || a < 0 || a > 63 || b < 0 || b > 63) return;
    const int32_t s = lower ? -1 : 1;
    int32_t* pair = t.data() + cellOf(a, b, 0);
    addWrapped(pair[d], 8 * s);
    // Plies of the same parity above get twice the centre's amount, those below less and less.
    for (int i = 1; i <= 4 && d + 2 * i <= historyPlies - 1; ++i) addWrapped(pair[d + 2 * i], 16 * s);
    static constexpr int32_t below[4] = {8, 4, 2, 1};
    for (int i = 1; i <= 4 && 2 * i <= d; ++i) addWrapped(pair[d - 2 * i], below[i - 1] * s);
}
