#pragma once
// The en-passant file keys. Apart from Hash/Zobrist.h because nothing in the programs reads them: no
// position key takes the en-passant file in, only the tests check where these keys lie in the table.

#include <cassert>
#include <cstdint>

#include "Hash/Zobrist.h"

// Key of en-passant file x, 1..8 (asserted in debug builds, not checked otherwise).
constexpr uint64_t zobEpFile(int x) {
    assert(x >= 1 && x <= 8);
    return zobTable[772 + x];
}
