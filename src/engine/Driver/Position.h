#pragma once
// The "position" command: a fresh search state for the given position and moves, each move checked
// against the legal moves of the position it is played in.

#include <string>
#include <variant>
#include <vector>

#include "Context/Context.h"
#include "Uci/Uci.h"

// The start position with its derived maps; computed once.
const MyPos& refreshedStartPosition();
// The side to move the command's position names before its moves: White for the start position, else
// White exactly when the second FEN field begins with "w".
Color specColor(const PositionSpec& spec);
// The search state for spec and moves, built on prev's transposition table and evaluation parameters
// with a new zeroed history table; or the reason it cannot be built (a FEN that describes no position,
// a move that is not legal where it is played). Nothing of prev changes.
std::variant<MyState, std::string> positionState(const PositionSpec& spec, const std::vector<Move>& moves,
                                                 const MyState& prev);
// Handles "position": refused with a "Warn" line while a search runs; a position that cannot be built
// is reported as "info string " with the reason and the previous position stays; otherwise engState
// and forColor are replaced.
void doPosition(const PositionSpec& spec, const std::vector<Move>& moves, const Ctx& ctx);
