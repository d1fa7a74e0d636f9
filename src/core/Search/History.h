#pragma once
// The history table: one counter per (origin, destination, ply), lowered for quiet moves that cut
// off and read to order quiet moves. Cell (a, b, d) is ((a * 64) + b) * 20 + d.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Search/Status.h"

// Plies the table keeps per square pair.
inline constexpr int historyPlies = 20;

// A new table with every counter 0.
std::shared_ptr<HistoryTable> historyNew();
// Counter of origin a, destination b at ply d; 0 for a ply outside the table's 20 plies.
inline int32_t histRead(const HistoryTable& t, int a, int b, int d) {
    if (d < 0 || d >= historyPlies) return 0;
    return t[static_cast<std::size_t>(((a * 64) + b) * historyPlies + d)];
}
// Changes the cells of (a, b) around ply d: d itself by 8, plies d+2..d+8 by 16 each, plies
// d-2..d-8 by 8, 4, 2, 1, as far as they lie in 0..19; subtracts when lower, adds otherwise.
// A ply outside 0..19 changes nothing (the table never touches another square pair's cells).
void histUpdate(HistoryTable& t, bool lower, int a, int b, int d);
