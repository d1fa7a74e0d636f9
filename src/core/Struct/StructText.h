#pragma once
// The system's text forms of the core value types: showsPrec(precedence, value, tail), show(value),
// showList(values, tail). The programs write a colour with show and move lists with showList; the
// forms of pieces, square contents, boards and positions, which only the tests use, are in
// StructTextExtras.h.

#include <span>
#include <string>

#include "Struct/Struct.h"

// Names of the two colours.
inline const std::string whiteStr = "White";
inline const std::string blackStr = "Black";

// Text of a value followed by tail (a colour or a move is never enclosed in parentheses).
std::string showsPrec(int prec, Color c, const std::string& tail);
std::string showsPrec(int prec, Move m, const std::string& tail);

// Text of a colour at precedence 0.
std::string show(Color c);

// "[" the moves' texts joined by "," "]" followed by tail.
std::string showList(std::span<const Move> xs, const std::string& tail);
