#pragma once
// Search status records: node statistics, the history table and the search state.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Eval/Eval.h"
#include "Hash/TransTab.h"
#include "Struct/Struct.h"

// Node statistics.
struct Stats {
    int32_t nodes;   // moves made on the position stack since the statistics were zeroed
    int32_t maxmvs;  // always 0; carried along with the state
    constexpr bool operator==(const Stats&) const = default;
};

// Counters of the history table: 64 x 64 x 20 cells, laid out and updated by the search.
inline constexpr int historySize = 81920;
using HistoryTable = std::array<int32_t, historySize>;

// The search state. Copies share the transposition-table memory behind ttable and the history
// table: a counter written through one copy is read through every other.
struct MyState {
    std::vector<MyPos> posStack;           // the current line; the current position is the LAST element
    Cache ttable;                          // transposition-table handle
    std::shared_ptr<HistoryTable> history;  // shared by reference between copies
    Stats mstats;
    EvalState evalState;
    // Moves made, as mstats.nodes counts them, but in 64 bits: what the interface is shown, which must
    // not turn negative in a long analysis when the 32-bit counter wraps.
    uint64_t nodeTotal = 0;
};

// The current position of a state (the last element of posStack, which is never empty while in use).
inline const MyPos& currentPos(const MyState& s) { return s.posStack.back(); }
