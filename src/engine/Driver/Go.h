#pragma once
// The "go" and "stop" commands: starting a search thread with the limits of the options, and ending
// it cooperatively.

#include <cstdint>
#include <tuple>
#include <vector>

#include "Driver/Driver.h"
#include "Driver/EngineSearch.h"
#include "Uci/Uci.h"

// (remaining, increment, moves to go) of colour c: the first Time and TInc options of c; all three 0
// when both are 0 or absent.
std::tuple<int32_t, int32_t, int32_t> goTimeParams(const std::vector<GoOption>& opts, Color c);
// Handles "go": logged; refused while a search runs ("Warn"), ignored when pondering; otherwise starts
// a search with the clock of the side the engine plays and the depth limit of the options or settings.
// The side's own clock, once named, is a clock even when empty: the time plan then answers at once.
void doGo(const std::vector<GoOption>& opts, Driver& d);
// Logs the limits, marks the engine working, starts the search thread and records it.
void startSearch(const SearchLimits& limits, Driver& d);
// Handles "stop": asks the running search to stop and waits for its thread, which answers by itself.
// Without a search nothing is sent.
void doStop(Driver& d);
