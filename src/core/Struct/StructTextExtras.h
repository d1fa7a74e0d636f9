#pragma once
// The text forms that only the tests use: pieces, square contents, boards and positions, a move at
// precedence 0 and the lists of all but moves. Apart from Struct/StructText.h because nothing in the
// programs writes them; defined in StructText.cpp.

#include <span>
#include <string>

#include "Struct/StructExtras.h"
#include "Struct/StructText.h"

// Text of a value followed by tail, enclosed in parentheses when prec >= 11 and the text has spaces.
std::string showsPrec(int prec, Piece p, const std::string& tail);
std::string showsPrec(int prec, const SquareContent& sc, const std::string& tail);
std::string showsPrec(int prec, const BPos& b, const std::string& tail);
std::string showsPrec(int prec, const MyPos& p, const std::string& tail);

// Text of a value at precedence 0.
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
