#pragma once
// The move parser run on a whole text. Apart from Uci/Tokens.h because nothing in the program calls
// it: the grammar reads moves inside its command parsers, only the tests read a move text alone;
// defined in Tokens.cpp.

#include <string_view>
#include <variant>

#include "Uci/Tokens.h"

// moveTextP on a text from line 1, column 1; the text need not end after the move.
std::variant<Move, ParseError> parseMoveText(std::string_view text);
