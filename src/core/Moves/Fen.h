#pragma once
// Reading a position from FEN text, and the start position.

#include <string>
#include <string_view>

#include "Struct/Struct.h"

// The outcome of reading a FEN text: the position, or the reason the text describes none.
struct FenResult {
    MyPos pos;          // valid only when ok()
    std::string error;  // empty on success, else the error text
    bool ok() const { return error.empty(); }
};

// Reads the primary parts of a position (basicPos, zobkey, mater) from FEN text; the derived fields
// stay as in emptyPos until the caller runs refreshPosition. Never throws on bad text.
FenResult fenToPosition(std::string_view text);
// fenToPosition's position, or a fatal error (EngineError) with its error text.
MyPos fenToPositionOrFail(std::string_view text);
// The start position as the reader gives it (not refreshed); built once, on first use.
const MyPos& startPosition();
