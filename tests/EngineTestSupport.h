#pragma once
// Helpers the engine's module tests add to the shared ones: the interface's position arguments.

#include <string>

#include "TestSupport.h"
#include "Uci/Uci.h"

// The "position" arguments of the start position and of a FEN text.
inline PositionSpec startSpec() { return PositionSpec{PositionSpec::StartPos, ""}; }
inline PositionSpec fenSpec(const std::string& fen) { return PositionSpec{PositionSpec::Pos, fen}; }
