#include "Moves/Moves.h"

#include <algorithm>
#include <mutex>
#include <string>

std::array<uint64_t, rookAttackTableSize> rookAttackTable{};
std::array<int32_t, 65> rookAttackStarts{};
std::array<uint64_t, bishopAttackTableSize> bishopAttackTable{};
std::array<int32_t, 65> bishopAttackStarts{};

namespace {

template <size_t N>
void install(const SliderTables& t, std::array<uint64_t, N>& table, std::array<int32_t, 65>& starts,
             const char* name) {
    // The stored multipliers fill every block completely; anything else means the constants are damaged,
    // and a lookup could then read past its block.
    if (t.attacks.size() != N)
        fatalError(std::string(name) + " attack database has " + std::to_string(t.attacks.size()) +
                   " entries instead of " + std::to_string(N));
    std::copy(t.attacks.begin(), t.attacks.end(), table.begin());
    starts = t.starts;
}

void buildTables() {
    install(genSliderTables(rookRays), rookAttackTable, rookAttackStarts, "rook");
    install(genSliderTables(bishopRays), bishopAttackTable, bishopAttackStarts, "bishop");
}

}  // namespace

void initTables() {
    static std::once_flag once;
    std::call_once(once, buildTables);
}

int tablesReady() {
    initTables();
    const uint64_t v = rookAttacks(0, 0ULL) | bishopAttacks(0, 1ULL) | kingAttacks[2] | knightAttacks[3];
    return v != 0 ? 1 : 0;
}

namespace {
// Built while the program loads as well, so that no lookup can meet an empty database even where a
// caller forgot initTables(); the call_once above keeps it a single build.
const bool tablesBuiltAtLoad = (initTables(), true);
}  // namespace
