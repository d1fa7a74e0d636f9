#pragma once
// Context operations that only the tests use: the checked field accessors of a progress message and
// the clock formula for a given wall-clock time. Apart from Context/Context.h because nothing in the
// program calls them; defined in Context.cpp.

#include <cstdint>
#include <string>
#include <vector>

#include "Context/Context.h"

// Field accessors; each fails with "No match in record selector <field>" on an alternative without it.
int32_t infoDepth(const Info& i);
int32_t infoTime(const Info& i);
int64_t infoNodes(const Info& i);
const std::vector<Move>& infoPv(const Info& i);
int32_t infoScore(const Info& i);
Move infoMove(const Info& i);
int32_t infoCurMove(const Info& i);
const std::string& infoString(const Info& i);

// (seconds - 1300000000) * 1000 + picoseconds div 10^9, reduced to signed 32 bits (it wraps).
int32_t milliFromClock(int64_t seconds, int64_t picoseconds);
