#pragma once
// What the main thread alone holds besides the shared context: the streams it reads and writes, and
// the handles of the threads it starts and, at the end, joins.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <thread>

#include "Context/Context.h"

class EngineCtxMon;

// Program identity, shown in the "id name" line and in the log file name.
inline constexpr const char* programName = "brevitor";
inline constexpr const char* programVersion = "0.61";
inline constexpr const char* programTag = "last";

struct Driver {
    Ctx ctx;
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    std::thread logThread;
    std::thread guiThread;
    std::thread infoThread;
    std::thread searchThread;     // the thread of the last accepted "go"; joined before the next starts
    uint64_t searchSerial = 0;    // number of searches started
    std::shared_ptr<EngineCtxMon> monitor;  // the search context, used by one search thread at a time
};
