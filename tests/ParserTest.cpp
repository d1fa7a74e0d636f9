// The parser facility and the token parsers: positions, error joining, error texts, keywords, numbers,
// move text and FEN text.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Uci/Parser.h"
#include "Uci/Tokens.h"
#include "Uci/TokensExtras.h"

namespace {

// A parser result flattened into plain fields so the cases can compare them directly. consumed
// records whether input was taken, whether or not the parse succeeded.
template <class T> struct Outcome {
    bool ok;
    bool consumed;
    T value;
    std::string rest;   // the unread text after a success
    std::string error;  // the error text, success or not
};

// Decodes the UTF-8 text to code points and starts the parser at the default SourcePos. On success
// it re-encodes whatever was left unread. The error is always rendered, since even a success
// carries the expectations of branches it declined.
template <class P> auto runOn(const P& p, std::string_view text) {
    const std::u32string in = decodeUtf8(text);
    // The state points into in, which lives only until this function returns, so rest must be
    // encoded here, before returning.
    const ParseState s{in.data(), in.data() + in.size(), SourcePos{}};
    auto r = p(s);
    using T = decltype(r.value);
    std::string rest = r.ok ? encodeUtf8(std::u32string_view(r.state.cur, r.state.end - r.state.cur)) : "";
    return Outcome<T>{r.ok, r.consumed, r.value, rest, showParseError(r.error)};
}

// Short builders for the four message kinds that showParseError groups.
ParseMessage sysUnexpect(std::string t) { return {MessageKind::SysUnExpect, std::move(t)}; }
ParseMessage unexpect(std::string t) { return {MessageKind::UnExpect, std::move(t)}; }
ParseMessage expect(std::string t) { return {MessageKind::Expect, std::move(t)}; }
ParseMessage plain(std::string t) { return {MessageKind::Message, std::move(t)}; }

}  // namespace

// showParseError prints the position, then the unexpected texts, then the expectations, then the
// plain messages. Each group is joined by commas and a final "or", with duplicates and empty texts
// dropped. An empty system text reads as "end of input". No messages at all gives "unknown parse
// error" right after the colon. A source name, when set, is quoted before the position.
TEST(ParseErrorText, MatchesTheLoggedForm) {
    struct Case {
        ParseError error;
        std::string text;
    };
    const Case cases[] = {
        {{{}, {1, 1}, {sysUnexpect(""), expect("white space"), expect("\"uci\""), expect("\"go\"")}},
         "(line 1, column 1):\nunexpected end of input\nexpecting white space, \"uci\" or \"go\""},
        {{{}, {1, 58}, {sysUnexpect("\"x\"")}}, "(line 1, column 58):\nunexpected \"x\""},
        {{{}, {1, 3}, {expect("space"), expect("space"), expect("digit")}},
         "(line 1, column 3):\nexpecting space or digit"},
        {{{}, {1, 1}, {}}, "(line 1, column 1):unknown parse error"},
        // Kinds are grouped in rank order whatever order they were recorded in; empty texts drop out.
        {{{}, {2, 4}, {expect("\"a\""), sysUnexpect("\"b\""), expect(""), expect("\"c\""), sysUnexpect("\"d\"")}},
         "(line 2, column 4):\nunexpected \"b\"\nexpecting \"a\" or \"c\""},
        // A parser's own "unexpected" hides the character the facility met.
        {{{}, {1, 5}, {sysUnexpect("\"q\""), unexpect("word"), unexpect("sign"), plain("too long"), plain("bad")}},
         "(line 1, column 5):\nunexpected word or sign\ntoo long or bad"},
        {{"input", {1, 2}, {sysUnexpect("")}}, "\"input\" (line 1, column 2):\nunexpected end of input"},
    };
    for (const auto& c : cases) EXPECT_EQ(showParseError(c.error), c.text);
}

// mergeError keeps whichever error lies further into the input, comparing line before column, even
// when that error has no messages. At equal positions the message lists are joined, the first
// argument's messages first.
TEST(ParseErrorMerge, FurtherErrorWinsWholeAndEqualPositionsJoinMessages) {
    const ParseError a{{}, {1, 5}, {expect("a")}};
    const ParseError b{{}, {1, 7}, {}};
    const ParseError c{{}, {1, 5}, {expect("c")}};
    const ParseError d{{}, {2, 1}, {expect("d")}};
    EXPECT_EQ(mergeError(a, b), b);  // an error without messages still wins by position
    EXPECT_EQ(mergeError(b, a), b);
    EXPECT_EQ(mergeError(a, c).messages, (std::vector<ParseMessage>{expect("a"), expect("c")}));
    EXPECT_EQ(mergeError(d, b), d);  // the line counts before the column
}

// advanceState moves one code point. A tab jumps to the next column of the form 8k+1: from column
// 1 to 9, and from column 3 after "ab" also to 9. A newline starts the next line at column 1. Any
// other character, wide or not, adds one column.
TEST(SourcePosition, CountsCodePointsTabStopsAndLines) {
    struct Case {
        std::u32string text;
        SourcePos after;
    };
    const Case cases[] = {
        {U"abc", {1, 4}},  {U"\t", {1, 9}},           {U"\t\t", {1, 17}},   {U"ab\t", {1, 9}},
        {U"a\nb", {2, 2}}, {U"\u00e9\u00e9", {1, 3}}, {U"\u3000x", {1, 3}},
    };
    for (const auto& c : cases) {
        ParseState s{c.text.data(), c.text.data() + c.text.size(), SourcePos{}};
        while (!s.atEnd()) s = advanceState(s);
        EXPECT_EQ(s.pos, c.after);
    }
    // Multi-byte UTF-8 counts one column per character.
    EXPECT_EQ(runOn(keywordP("x"), "\xc3\xa9").error,
              "(line 1, column 1):\nunexpected \"\xc3\xa9\"\nexpecting white space or \"x\"");
}

// The second list holds code points next to or near accepted ones; they must stay refused.
TEST(WhiteSpace, IsExactlyTheListedSet) {
    for (char32_t c :
         {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x180E, 0x2000, 0x2005, 0x200A, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(isWhiteSpace(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x85, 0x200B, 0x2028, 0x2029, 0xFEFF, 0x41})
        EXPECT_FALSE(isWhiteSpace(c)) << static_cast<uint32_t>(c);
}

// Classification follows Unicode categories, so some non-ASCII letters, marks and digits pass,
// while underscore, punctuation, blanks and symbols fail.
TEST(LetterOrDigit, FollowsTheUnicodeCategories) {
    for (char32_t c : {U'a', U'Z', U'0', U'9', U'\u00e9', U'\u00df', U'\u0301', U'\u00b2', U'\u0416', U'\u4e2d'})
        EXPECT_TRUE(isLetterOrDigit(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {U'_', U'-', U' ', U'.', U'\u00a0', U'\u00d7', U'\u2028', U'\u3000'})
        EXPECT_FALSE(isLetterOrDigit(c)) << static_cast<uint32_t>(c);
}

// Each byte that can't start or continue a valid sequence becomes its own U+FFFD. So the overlong
// pair gives two and the surrogate three. Valid multi-byte text survives a round trip.
TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(decodeUtf8(std::string("a\xff") + "b"), U"a\uFFFDb");
    EXPECT_EQ(decodeUtf8("\xc3"), U"\uFFFD");                      // cut short
    EXPECT_EQ(decodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(decodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(encodeUtf8(decodeUtf8("\xe2\x82\xac\xf0\x9f\x98\x80")), "\xe2\x82\xac\xf0\x9f\x98\x80");
}

// Backslash escapes cover quotes, backslashes, tab, CR and LF; other invisible characters get a
// decimal code. The \& marks the end of a code when a digit follows, so "\160" then "1" can't read
// as one code; before "x" it is not needed. Printable non-ASCII stays as UTF-8.
TEST(QuoteText, EscapesQuotesBackslashesAndInvisibleCharacters) {
    EXPECT_EQ(quoteText("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(quoteText(U"\t\r\n"), "\"\\t\\r\\n\"");
    EXPECT_EQ(quoteText(U"\u00a01"), "\"\\160\\&1\"");
    EXPECT_EQ(quoteText(U"\u0001x"), "\"\\1x\"");
    EXPECT_EQ(quoteText("\xc3\xa9"), "\"\xc3\xa9\"");
}

// keywordP skips blanks, then matches the exact lowercase text without checking what follows, so
// "ucinewgame" gives rest "newgame". Failing at the very start reports "white space" among the
// expectations. After blanks, the error gives the column where the keyword began and expects
// "space". A partial match such as "isrexdy" fails consumed, naming the offending character.
TEST(KeywordParser, MatchesAfterBlanksAndReportsWhereTheKeywordBegan) {
    struct Case {
        std::string_view keyword, text;
        bool ok, consumed;
        std::string restOrError;
    };
    const Case cases[] = {
        {"uci", "uci", true, true, ""},
        {"uci", "   uci", true, true, ""},
        {"uci", "\t uci x", true, true, " x"},
        {"uci", "ucinewgame", true, true, "newgame"},
        {"uci", "UCI", false, false, "(line 1, column 1):\nunexpected \"U\"\nexpecting white space or \"uci\""},
        {"uci", " isready", false, true, "(line 1, column 2):\nunexpected \"i\"\nexpecting space or \"uci\""},
        {"isready", "isrexdy", false, true, "(line 1, column 1):\nunexpected \"x\"\nexpecting \"isready\""},
        {"stop", "  sto", false, true, "(line 1, column 3):\nunexpected end of input\nexpecting \"stop\""},
        {"uci", "", false, false, "(line 1, column 1):\nunexpected end of input\nexpecting white space or \"uci\""},
    };
    for (const auto& c : cases) {
        const auto o = runOn(keywordP(c.keyword), c.text);
        EXPECT_EQ(o.ok, c.ok) << c.text;
        EXPECT_EQ(o.consumed, c.consumed) << c.text;
        EXPECT_EQ(o.ok ? o.rest : o.error, c.restOrError) << c.text;
    }
}

// blanksP takes the whole run of isWhiteSpace characters. When there is none, it succeeds without
// consuming and still records an expectation of white space. U+0085 prints as the decimal escape
// \133.
TEST(BlankSkipper, TakesEveryBlankAndNeverFails) {
    const auto tabs = runOn(blanksP, "\t \t  ");
    EXPECT_TRUE(tabs.ok && tabs.consumed && tabs.rest.empty());
    const auto unicode = runOn(blanksP, "\xe3\x80\x80\xc2\xa0x");  // U+3000, U+00A0
    EXPECT_TRUE(unicode.ok && unicode.consumed);
    EXPECT_EQ(unicode.rest, "x");
    const auto none = runOn(blanksP, "\xc2\x85x");  // U+0085 is no blank
    EXPECT_TRUE(none.ok && !none.consumed);
    EXPECT_EQ(none.error, "(line 1, column 1):\nunexpected \"\\133\"\nexpecting white space");
}

// orElseP restores the input when its first branch fails after consuming, so "abd" is retried from
// the start. orP tries the second branch only when the first consumed nothing, so the partial "ab"
// makes the whole choice fail consumed.
TEST(Alternatives, BacktrackingRetriesFromTheSavedPositionOrdinaryDoesNot) {
    const auto backtracking = runOn(orElseP(stringP("abc"), stringP("abd")), "abd!");
    EXPECT_TRUE(backtracking.ok);
    EXPECT_EQ(backtracking.rest, "!");
    const auto ordinary = runOn(orP(stringP("abc"), stringP("abd")), "abd!");
    EXPECT_FALSE(ordinary.ok);
    EXPECT_TRUE(ordinary.consumed);
    // Two alternatives failing at the same place join their expectations, the first one's first.
    const auto both = runOn(orP(charP(U'a'), charP(U'b')), "c");
    EXPECT_EQ(both.error, "(line 1, column 1):\nunexpected \"c\"\nexpecting \"a\" or \"b\"");
}

// manyP ends successfully when an attempt fails without consuming. An attempt that fails after
// taking input ("a" then "c") fails the whole repetition as consumed.
TEST(Repetition, EndsCleanlyOnlyWhenTheLastAttemptConsumedNothing) {
    const auto clean = runOn(manyP(stringP("ab")), "ababx");
    EXPECT_TRUE(clean.ok);
    EXPECT_EQ(clean.value.size(), 2u);
    EXPECT_EQ(clean.rest, "x");
    const auto broken = runOn(manyP(stringP("ab")), "abac");
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.consumed);
    // A long line is walked by a loop, not by recursion.
    const std::string longLine(500000, 'a');
    const auto many = runOn(manyP(charP(U'a')), longLine);
    EXPECT_EQ(many.value.size(), longLine.size());
}

// keywordNumberP reads the keyword, optional blanks and digits with an optional leading minus.
// Values above 2147483647 saturate to it whatever their length, and every negative number gives 0.
// It stops at the first non-digit, so "5.5" leaves ".5". A lone minus, a plus sign or a missing
// number fails.
TEST(KeywordNumber, ReadsDigitsSaturatingAndNegativeAsZero) {
    struct Case {
        std::string_view text;
        bool ok;
        int32_t value;
        std::string_view rest;
    };
    const Case cases[] = {
        {"depth 12", true, 12, ""},
        {"depth12", true, 12, ""},
        {"depth \t  12 x", true, 12, " x"},
        {"depth 007", true, 7, ""},
        {"depth 5x", true, 5, "x"},
        {"depth 5.5", true, 5, ".5"},
        {"depth 2147483647", true, 2147483647, ""},
        {"depth 2147483648", true, 2147483647, ""},
        {"depth 4294967296", true, 2147483647, ""},
        {"depth 123456789012345678901234567890", true, 2147483647, ""},
        {"depth -5", true, 0, ""},
        {"depth -2147483649", true, 0, ""},
        {"depth -", false, 0, ""},
        {"depth +5", false, 0, ""},
        {"depth", false, 0, ""},
        {"Depth 5", false, 0, ""},
        {"dept 5", false, 0, ""},
    };
    for (const auto& c : cases) {
        const auto o = runOn(keywordNumberP("depth"), c.text);
        EXPECT_EQ(o.ok, c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(o.value, c.value) << c.text;
        EXPECT_EQ(o.rest, c.rest) << c.text;
    }
}

// keywordHelperP returns the text before the first occurrence of the keyword and consumes the
// keyword. That occurrence may be inside a word, so "xvaluey" splits after "x", while a partial
// "valu" stays part of the text. Without any occurrence it fails consumed at the end of input.
TEST(KeywordHelper, CollectsTheTextBeforeTheFirstOccurrence) {
    // A lambda gives keywordHelperP the one-argument shape runOn calls.
    const auto helper = [](const ParseState& s) { return keywordHelperP("value", s); };
    struct Case {
        std::string_view text;
        std::string value, rest;
    };
    const Case cases[] = {
        {"Hash value 32", "Hash ", " 32"},
        {"value", "", ""},
        {"xvaluey value", "x", "y value"},
        {"a\tb valu value", "a\tb valu ", ""},
    };
    for (const auto& c : cases) {
        const auto o = runOn(helper, c.text);
        ASSERT_TRUE(o.ok) << c.text;
        EXPECT_EQ(o.value, c.value);
        EXPECT_EQ(o.rest, c.rest);
    }
    const auto missing = runOn(helper, "Hash");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.consumed);
    EXPECT_EQ(missing.error, "(line 1, column 5):\nunexpected end of input\nexpecting \"value\"");
}

// moveTextP reads two squares as four characters. A lowercase q, n, r or b right after them
// becomes a promotion through promoFromChar, whatever the squares are. Uppercase letters and any
// following move are left unread, which is why "e2e4nf6" takes the "n" as a promotion.
TEST(MoveText, BuildsPlainAndPromotionMoves) {
    struct Case {
        std::string_view text;
        Move move;
        std::string_view rest;
    };
    const Case cases[] = {
        {"e2e4", Move{796}, ""},
        {"e7e8q", promoFromChar('q', makeMove(52, 60)), ""},
        {"e7e8n", promoFromChar('n', makeMove(52, 60)), ""},
        {"e7e8r", promoFromChar('r', makeMove(52, 60)), ""},
        {"e7e8b", promoFromChar('b', makeMove(52, 60)), ""},
        {"e7e8Q", makeMove(52, 60), "Q"},
        {"a2a3q", promoFromChar('q', makeMove(8, 16)), ""},
        {"a1a1", Move{0}, ""},
        {"h8h8", Move{4095}, ""},
        {"e1g1", Move{262}, ""},
        {"e2e4g8f6", Move{796}, "g8f6"},
        {"e2e4nf6", promoFromChar('n', Move{796}), "f6"},
    };
    for (const auto& c : cases) {
        const auto o = runOn(moveTextP, c.text);
        ASSERT_TRUE(o.ok) << c.text;
        EXPECT_EQ(o.value, c.move) << c.text;
        EXPECT_EQ(o.rest, c.rest) << c.text;
    }
    // parseMoveText runs the same parser and returns a variant holding either the Move or a
    // ParseError; text after the move is ignored.
    EXPECT_EQ(std::get<Move>(parseMoveText("g8f6 and more")), Move{4013});
}

// A bad first character fails without consuming. Any later bad character fails consumed at its own
// column, and parseMoveText must report the same text.
TEST(MoveText, RejectsMalformedTextAtTheOffendingCharacter) {
    struct Case {
        std::string_view text;
        bool consumed;
        std::string error;
    };
    const Case cases[] = {
        {"E2e4", false, "(line 1, column 1):\nunexpected \"E\""},
        {"i2i4", false, "(line 1, column 1):\nunexpected \"i\""},
        {"0000", false, "(line 1, column 1):\nunexpected \"0\""},
        {"", false, "(line 1, column 1):\nunexpected end of input"},
        {"e9e4", true, "(line 1, column 2):\nunexpected \"9\""},
        {"e2", true, "(line 1, column 3):\nunexpected end of input"},
        {"e2 e4", true, "(line 1, column 3):\nunexpected \" \""},
    };
    for (const auto& c : cases) {
        const auto o = runOn(moveTextP, c.text);
        EXPECT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.consumed, c.consumed) << c.text;
        EXPECT_EQ(o.error, c.error) << c.text;
        EXPECT_EQ(showParseError(std::get<ParseError>(parseMoveText(c.text))), c.error);
    }
}

// fenTextP needs six fields, each separated by exactly one blank character (tabs and non-ASCII
// blanks included), and returns the first five joined by single spaces. It stops after the sixth
// field's digits. The fields are checked only for their character classes, so "8/8/8/" and "KKK"
// pass.
TEST(FenText, AcceptsSixFieldsAndYieldsTheFirstFive) {
    struct Case {
        std::string_view text;
        std::string fen, rest;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", ""},
        {"8/8/8/8/8/8/8/8 b - - 12 105 moves e2e4", "8/8/8/8/8/8/8/8 b - - 12", " moves e2e4"},
        {"8/8/8/8/8/8/8/8\tw\tKQkq\te3\t0\t1", "8/8/8/8/8/8/8/8 w KQkq e3 0", ""},
        {"8/8/8/ w KKK a3b6 007 1x", "8/8/8/ w KKK a3b6 007", "x"},
        {"8\xe3\x80\x80w -Q h 0\xc2\xa0"
         "2",
         "8 w -Q h 0", ""},
    };
    for (const auto& c : cases) {
        const auto o = runOn(fenTextP, c.text);
        ASSERT_TRUE(o.ok) << c.text << "\n" << o.error;
        EXPECT_EQ(o.value, c.fen);
        EXPECT_EQ(o.rest, c.rest);
    }
}

// The error points at the first character the current field can't take and lists what could
// continue it. That is a space after a complete field, and a digit or space within or after the
// fifth. A leading blank fails without consuming. Every later failure is consumed, and a double
// blank fails at its second blank.
TEST(FenText, ReportsTheFirstCharacterNoFieldAccepts) {
    struct Case {
        std::string_view text;
        bool consumed;
        std::string error;
    };
    const Case cases[] = {
        {"", false, "(line 1, column 1):\nunexpected end of input"},
        {" 8/8 w - - 0 1", false, "(line 1, column 1):\nunexpected \" \""},
        {"8/8x w - - 0 1", true, "(line 1, column 4):\nunexpected \"x\"\nexpecting space"},
        {"8/8 W - - 0 1", true, "(line 1, column 5):\nunexpected \"W\""},
        {"8/8 wb - - 0 1", true, "(line 1, column 6):\nunexpected \"b\"\nexpecting space"},
        {"8/8 w a - 0 1", true, "(line 1, column 7):\nunexpected \"a\""},
        {"8/8 w Ka - 0 1", true, "(line 1, column 8):\nunexpected \"a\"\nexpecting space"},
        {"8/8 w  - - 0 1", true, "(line 1, column 7):\nunexpected \" \""},
        {"8/8 w - -", true, "(line 1, column 10):\nunexpected end of input\nexpecting space"},
        {"8/8 w - -  0 1", true, "(line 1, column 11):\nunexpected \" \"\nexpecting digit"},
        {"8/8 w - - -1 1", true, "(line 1, column 11):\nunexpected \"-\"\nexpecting digit"},
        {"8/8 w - - 0", true, "(line 1, column 12):\nunexpected end of input\nexpecting digit or space"},
        {"8/8 w - - 0x 1", true, "(line 1, column 12):\nunexpected \"x\"\nexpecting digit or space"},
        {"8/8 w - - 0 ", true, "(line 1, column 13):\nunexpected end of input\nexpecting digit"},
        {"8/8 w - - 0  1", true, "(line 1, column 13):\nunexpected \" \"\nexpecting digit"},
        {"8/8 w - - 0 moves", true, "(line 1, column 13):\nunexpected \"m\"\nexpecting digit"},
    };
    for (const auto& c : cases) {
        const auto o = runOn(fenTextP, c.text);
        EXPECT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.consumed, c.consumed) << c.text;
        EXPECT_EQ(o.error, c.error) << c.text;
    }
}
