#pragma once
// The one-letter debugging command language. Only the tests reach it: the engine reads no debug lines,
// and the tests parse them.

#include <string>
#include <string_view>
#include <variant>

#include "Struct/Struct.h"
#include "Uci/Parser.h"

struct DebugCommand {
    enum Kind { Fen, Init, Moves, QMoves, Down, Up, Eval, QEval, Help, Exit };
    Kind kind = Init;
    std::string fen{};  // Fen: the first five FEN fields joined by single blanks
    Move move{0};       // Down
    bool operator==(const DebugCommand&) const = default;
};

// One debug line: a command letter (f FEN, i, m, q, d move, u, h, x, e, v); text after the command is ignored.
std::variant<DebugCommand, ParseError> parseDebugLine(std::string_view line);
