/*
 * Token parsers shared by the command grammars, built from the combinators of Uci/Parser.h: blank
 * skipping, keywords, saturating numbers, text up to a keyword, squares, UCI moves and FEN text.
 * Most run as sequences through ParseSeq, so a failing step stops the token and its report joins
 * those of earlier steps that consumed nothing. Character sets are fixed tables checked one
 * character at a time; no token checks that a position or move is legal.
 */
#include "Uci/Tokens.h"
#include "Uci/TokensExtras.h"

#include <algorithm>
#include <limits>

namespace {

// Only the characters of each FEN field are checked. The en-passant set, for example, allows '-',
// the files and the ranks 3 and 6 in any order.
constexpr std::u32string_view fileChars = U"abcdefgh";
constexpr std::u32string_view rankChars = U"12345678";
constexpr std::u32string_view promoChars = U"qrbn";
constexpr std::u32string_view placementChars = U"/12345678rnbqkpRNBQKP";
constexpr std::u32string_view sideChars = U"wb";
constexpr std::u32string_view castlingChars = U"-QKqk";
constexpr std::u32string_view enPassantChars = U"-abcdefgh36";

std::string textOf(const std::vector<char32_t>& cs) { return encodeUtf8(std::u32string_view(cs.data(), cs.size())); }

}  // namespace

Reply<ParseUnit> blanksP(const ParseState& s) {
    // Built once. Since spaceP takes one character, skipManyP ends at the first non-blank without
    // consuming it, so this never fails.
    static const auto p = labelP(skipManyP(spaceP), "white space");
    return p(s);
}

Reply<ParseUnit> keywordRun(std::string_view keyword, const ParseState& s) {
    ParseSeq q(s);
    if (!q(blanksP) || !q(stringP(keyword))) return q.fail<ParseUnit>();
    return q.ok(ParseUnit{});
}

Reply<int32_t> numberP(const ParseState& s) {
    static const auto minusP = optionP(false, mapP(charP(U'-'), [](char32_t) { return true; }));
    ParseSeq q(s);
    const auto negative = q(minusP);
    if (!negative) return q.fail<int32_t>();
    const auto digits = q(many1P(digitP));
    if (!digits) return q.fail<int32_t>();
    constexpr int64_t maxValue = std::numeric_limits<int32_t>::max();
    int64_t v = 0;
    // Each step stays at most 2^31-1, so v*10+9 fits in int64_t: "2147483648" yields 2147483647.
    for (char32_t d : *digits) v = std::min(maxValue, v * 10 + (d - U'0'));
    // A minus sign is read but the value becomes 0, so "-250" yields 0. A minus with no digits
    // after it fails after consuming the sign.
    return q.ok(*negative ? int32_t{0} : static_cast<int32_t>(v));
}

Reply<int32_t> keywordNumberRun(std::string_view keyword, const ParseState& s) {
    ParseSeq q(s);
    if (!q(keywordP(keyword)) || !q(blanksP)) return q.fail<int32_t>();
    const auto n = q(numberP);
    if (!n) return q.fail<int32_t>();
    return q.ok(*n);
}

Reply<std::string> keywordHelperP(std::string_view keyword, const ParseState& s) {
    std::u32string collected;
    ParseState cur = s;
    for (;;) {
        // The keyword is tried at every character, inside words too. On "Hash value 64" with
        // "value", the result is "Hash " with the blank kept, and parsing resumes after the
        // keyword.
        auto hit = tryP(stringP(keyword))(cur);
        if (hit.ok) return okReply(encodeUtf8(collected), true, hit.state, std::move(hit.error));
        auto any = anyCharP(cur);
        if (!any.ok) {
            return failReply<std::string>(!collected.empty(), cur,
                                          mergeError(std::move(hit.error), std::move(any.error)));
        }
        collected += any.value;
        cur = any.state;
    }
}

Reply<int> squareP(const ParseState& s) {
    ParseSeq q(s);
    const auto file = q(oneOfP(fileChars));
    if (!file) return q.fail<int>();
    const auto rank = q(oneOfP(rankChars));
    if (!rank) return q.fail<int>();
    // For e4, file 4 plus 8 times rank 3 gives 28.
    return q.ok(static_cast<int>(*file - U'a') + 8 * static_cast<int>(*rank - U'1'));
}

Reply<Move> moveTextP(const ParseState& s) {
    ParseSeq q(s);
    const auto from = q(squareP);
    if (!from) return q.fail<Move>();
    const auto to = q(squareP);
    if (!to) return q.fail<Move>();
    const Move plain = makeMove(*from, *to);
    const auto promo = q(optionP(char32_t{0}, oneOfP(promoChars)));
    if (*promo == 0) return q.ok(plain);
    return q.ok(promoFromChar(static_cast<char>(*promo), plain));
}

std::variant<Move, ParseError> parseMoveText(std::string_view text) { return runParser(moveTextP, text); }

Reply<std::string> fenTextP(const ParseState& s) {
    ParseSeq q(s);
    const auto placement = q(many1P(oneOfP(placementChars)));
    if (!placement || !q(spaceP)) return q.fail<std::string>();
    const auto side = q(oneOfP(sideChars));
    if (!side || !q(spaceP)) return q.fail<std::string>();
    const auto castling = q(many1P(oneOfP(castlingChars)));
    if (!castling || !q(spaceP)) return q.fail<std::string>();
    const auto enPassant = q(many1P(oneOfP(enPassantChars)));
    if (!enPassant || !q(spaceP)) return q.fail<std::string>();
    const auto halfMoves = q(many1P(digitP));
    if (!halfMoves || !q(spaceP)) return q.fail<std::string>();
    // The full-move number must be there, but the FEN reader works without it.
    if (!q(many1P(digitP))) return q.fail<std::string>();
    // "... w KQkq - 0 1" yields the placement, w, KQkq, - and 0 joined by blanks. Each field
    // separator in the input is exactly one white-space character.
    return q.ok(textOf(*placement) + " " + encodeUtf8(std::u32string(1, *side)) + " " + textOf(*castling) + " " +
                textOf(*enPassant) + " " + textOf(*halfMoves));
}
