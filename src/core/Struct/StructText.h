#pragma once
// The system's text forms of the core value types: showsPrec(precedence, value, tail), show(value),
// showList(values, tail). The programs write colours, pieces, boards, positions and moves with
// showsPrec, a colour with show and move lists with showList; the other forms only the tests use.

#include <span>
#include <string>

#include "Struct/Struct.h"

// Names of the two colours.
inline const std::string whiteStr = "White";
inline const std::string blackStr = "Black";

// Text of a value followed by tail, enclosed in parentheses when prec >= 11 and the text has spaces.
std::string showsPrec(int prec, Color c, const std::string& tail);
std::string showsPrec(int prec, Piece p, const std::string& tail);
std::string showsPrec(int prec, const SquareContent& sc, const std::string& tail);
std::string showsPrec(int prec, const BPos& b, const std::string& tail);
std::string showsPrec(int prec, const MyPos& p, const std::string& tail);
std::string showsPrec(int prec, Move m, const std::string& tail);

// Text of a value at precedence 0.
std::string show(Color c);
std::string show(Piece p);
std::string show(const SquareContent& sc);
std::string show(const BPos& b);
std::string show(const MyPos& p);
std::string show(Move m);

// "[" the values' texts joined by "," "]" followed by tail.
std::string showList(std::span<const Color> xs, const std::string& tail);
std::string showList(std::span<const Piece> xs, const std::string& tail);
std::string showList(std::span<const SquareContent> xs, const std::string& tail);
std::string showList(std::span<const BPos> xs, const std::string& tail);
std::string showList(std::span<const MyPos> xs, const std::string& tail);
std::string showList(std::span<const Move> xs, const std::string& tail);
