#pragma once
// The token parsers shared by the UCI grammar and the debug language: blanks, keywords, numbers, move text,
// FEN text.

#include <cstdint>
#include <string>
#include <string_view>

#include "Struct/Struct.h"
#include "Uci/Parser.h"

// White space, then exactly the keyword (case-sensitive, no word-boundary test); yields nothing.
Reply<ParseUnit> keywordRun(std::string_view keyword, const ParseState& s);
inline auto keywordP(std::string_view keyword) {
    return [keyword](const ParseState& s) { return keywordRun(keyword, s); };
}

// The blank skipper: zero or more white-space characters (label "white space"); never fails.
Reply<ParseUnit> blanksP(const ParseState& s);

// A number: an optional minus sign and one or more digits. The value saturates at 2^31-1; a negative
// number reads as 0 (a clock that ran past zero has no time left).
Reply<int32_t> numberP(const ParseState& s);

// The keyword, white space and a number.
Reply<int32_t> keywordNumberRun(std::string_view keyword, const ParseState& s);
inline auto keywordNumberP(std::string_view keyword) {
    return [keyword](const ParseState& s) { return keywordNumberRun(keyword, s); };
}

// The text up to the first occurrence of the keyword (also inside a word); the keyword is consumed.
// Fails at the end of the line when the keyword never occurs.
Reply<std::string> keywordHelperP(std::string_view keyword, const ParseState& s);

// A square: file letter a..h and rank digit 1..8; a1 = 0, h8 = 63.
Reply<int> squareP(const ParseState& s);
// A move in UCI text: two squares and an optional lower-case promotion letter (q, r, b, n). Skips no blanks.
Reply<Move> moveTextP(const ParseState& s);

// Six FEN fields, each checked only for its characters, one white-space character between fields; yields the
// first five joined by single blanks (the full-move number is read and dropped). Skips no blanks before it.
Reply<std::string> fenTextP(const ParseState& s);
