#pragma once
// A small parser-combinator facility with positioned error messages, for the UCI grammar.
//
// A parser is any callable `Reply<T> (const ParseState&)`. Every reply says whether the parser consumed input,
// and carries an error report even on success (what could have followed), so that sequencing and alternatives
// can join the reports of steps that stop at the same place. Nothing here keeps state between parses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Line and column, both from 1. A tab moves to the next tab stop (1, 9, 17, ...), a line feed to the next line.
struct SourcePos {
    int line = 1;
    int column = 1;
    auto operator<=>(const SourcePos&) const = default;
};

// Message kinds in the order the error text shows them.
enum class MessageKind { SysUnExpect, UnExpect, Expect, Message };

struct ParseMessage {
    MessageKind kind;
    std::string text;  // for SysUnExpect: the quoted character found, empty at the end of the input
    bool operator==(const ParseMessage&) const = default;
};

struct ParseError {
    std::string sourceName;  // empty for every parse of this engine
    SourcePos pos;
    std::vector<ParseMessage> messages;
    bool operator==(const ParseError&) const = default;
};

// The error further into the text wins whole; at the same position the messages of both are kept, a's first.
ParseError mergeError(ParseError a, ParseError b);
// "(line L, column C):" followed by the unexpected / expecting / message parts, one per line.
std::string showParseError(const ParseError& e);

// The white-space set of the grammar: U+0009..U+000D, U+0020, U+00A0, U+1680, U+180E, U+2000..U+200A, U+202F,
// U+205F, U+3000. Nothing else (U+0085 is not white space).
bool isWhiteSpace(char32_t c);
// A character of the Unicode letter, mark or number categories.
bool isLetterOrDigit(char32_t c);
// UTF-8 to code points; every byte of a malformed sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(std::u32string_view s);
// A text between double quotes, with backslash escapes for quotes, backslashes and unprintable characters.
std::string quoteText(std::u32string_view s);
std::string quoteText(std::string_view utf8);

// The rest of the input and the position of its first character.
struct ParseState {
    const char32_t* cur = nullptr;
    const char32_t* end = nullptr;
    SourcePos pos;
    bool atEnd() const { return cur == end; }
};

// The state after taking the next character (not at the end).
ParseState advanceState(const ParseState& s);

struct ParseUnit {
    bool operator==(const ParseUnit&) const = default;
};

template <class T> struct Reply {
    bool ok = false;
    bool consumed = false;
    T value{};
    ParseState state;  // after the parser (meaningful on success)
    ParseError error;
};

ParseError unknownError(SourcePos pos);
// The error of meeting the next character (or the end of the input) where it cannot be read.
ParseError unexpectedHere(const ParseState& s);

template <class P> using ParserValue = decltype(std::declval<const P&>()(std::declval<const ParseState&>()).value);

template <class T> Reply<T> okReply(T v, bool consumed, const ParseState& s, ParseError e) {
    return Reply<T>{true, consumed, std::move(v), s, std::move(e)};
}
template <class T> Reply<T> failReply(bool consumed, const ParseState& s, ParseError e) {
    return Reply<T>{false, consumed, T{}, s, std::move(e)};
}

// Sequencing: runs parsers one after the other from where the previous stopped. The report of a step that
// consumed replaces the running report; a step that consumed nothing joins its report to it. The first
// failure ends the sequence (consumed if any step consumed).
class ParseSeq {
public:
    explicit ParseSeq(const ParseState& s) : state_(s), error_(unknownError(s.pos)) {}

    template <class P> std::optional<ParserValue<P>> operator()(const P& p) {
        auto r = p(state_);
        if (r.consumed) {
            consumed_ = true;
            error_ = std::move(r.error);
        } else {
            error_ = mergeError(std::move(error_), std::move(r.error));
        }
        if (!r.ok) return std::nullopt;
        state_ = r.state;
        return std::move(r.value);
    }

    template <class T> Reply<T> ok(T v) { return okReply(std::move(v), consumed_, state_, std::move(error_)); }
    template <class T> Reply<T> fail() { return failReply<T>(consumed_, state_, std::move(error_)); }

private:
    ParseState state_;
    ParseError error_;
    bool consumed_ = false;
};

// One character that satisfies pred; the report of a failure names the character found, and expects nothing.
template <class Pred> auto satisfyP(Pred pred) {
    return [pred](const ParseState& s) -> Reply<char32_t> {
        if (s.atEnd() || !pred(*s.cur)) return failReply<char32_t>(false, s, unexpectedHere(s));
        ParseState next = advanceState(s);
        return okReply(*s.cur, true, next, unknownError(next.pos));
    };
}

// The error with all its expected items replaced by the one label, put first.
ParseError relabel(ParseError e, const std::string& label);

// p, naming what it expects by label when it consumed nothing (a consumed report is already precise).
template <class P> auto labelP(P p, std::string label) {
    return [p, label](const ParseState& s) {
        auto r = p(s);
        if (!r.consumed && (!r.ok || !r.error.messages.empty())) r.error = relabel(std::move(r.error), label);
        return r;
    };
}

// On failure, gives the consumed input back: the failure counts as one without consumed input, its report unchanged.
template <class P> auto tryP(P p) {
    return [p](const ParseState& s) {
        auto r = p(s);
        if (!r.ok) r.consumed = false;
        return r;
    };
}

// Ordinary alternative: q runs only when p failed without consuming input.
template <class P, class Q> auto orP(P p, Q q) {
    return [p, q](const ParseState& s) {
        auto r = p(s);
        if (r.ok || r.consumed) return r;
        auto r2 = q(s);
        if (!r2.consumed) r2.error = mergeError(std::move(r.error), std::move(r2.error));
        return r2;
    };
}

// Backtracking alternative: p with retry, else q from the same place.
template <class P, class Q> auto orElseP(P p, Q q) { return orP(tryP(std::move(p)), std::move(q)); }

// The value v without consuming anything.
template <class T> auto pureP(T v) {
    return [v](const ParseState& s) { return okReply(v, false, s, unknownError(s.pos)); };
}

// p, or the default v when p fails without consuming input.
template <class T, class P> auto optionP(T v, P p) { return orP(std::move(p), pureP(std::move(v))); }

// p's value passed through f.
template <class P, class F> auto mapP(P p, F f) {
    return [p, f](const ParseState& s) {
        auto r = p(s);
        using U = decltype(f(std::move(r.value)));
        return Reply<U>{r.ok, r.consumed, r.ok ? f(std::move(r.value)) : U{}, r.state, std::move(r.error)};
    };
}

// Zero or more p, as many as follow (never backs up). Ends cleanly at the first attempt that fails without
// consuming input, whose report it hands on; an attempt that fails after consuming input fails the whole.
// A loop, so a long line costs no stack.
template <class P> auto manyP(P p) {
    return [p](const ParseState& s) {
        using T = ParserValue<P>;
        std::vector<T> xs;
        ParseState cur = s;
        bool consumed = false;
        for (;;) {
            auto r = p(cur);
            if (!r.ok) {
                if (r.consumed) return failReply<std::vector<T>>(true, r.state, std::move(r.error));
                return okReply(std::move(xs), consumed, cur, std::move(r.error));
            }
            // A success without input would repeat forever: end the repetition there.
            if (!r.consumed) return okReply(std::move(xs), consumed, cur, std::move(r.error));
            consumed = true;
            xs.push_back(std::move(r.value));
            cur = r.state;
        }
    };
}

// Like manyP, keeping nothing.
template <class P> auto skipManyP(P p) {
    return [p](const ParseState& s) {
        ParseState cur = s;
        bool consumed = false;
        for (;;) {
            auto r = p(cur);
            if (!r.ok) {
                if (r.consumed) return failReply<ParseUnit>(true, r.state, std::move(r.error));
                return okReply(ParseUnit{}, consumed, cur, std::move(r.error));
            }
            if (!r.consumed) return okReply(ParseUnit{}, consumed, cur, std::move(r.error));
            consumed = true;
            cur = r.state;
        }
    };
}

// One or more p.
template <class P> auto many1P(P p) {
    return [p](const ParseState& s) {
        using T = ParserValue<P>;
        ParseSeq q(s);
        auto first = q(p);
        if (!first) return q.template fail<std::vector<T>>();
        auto rest = q(manyP(p));
        if (!rest) return q.template fail<std::vector<T>>();
        rest->insert(rest->begin(), std::move(*first));
        return q.ok(std::move(*rest));
    };
}

// The primitive character parsers. Labels: "\"c\"" for one given character, "space", "digit", "letter or
// digit"; oneOfP and anyCharP have none.
Reply<char32_t> charRun(char32_t c, const ParseState& s);
Reply<char32_t> oneOfRun(std::u32string_view set, const ParseState& s);
Reply<std::string> stringRun(std::string_view text, const ParseState& s);

inline auto charP(char32_t c) {
    return [c](const ParseState& s) { return charRun(c, s); };
}
// set must outlive the parser (a literal).
inline auto oneOfP(std::u32string_view set) {
    return [set](const ParseState& s) { return oneOfRun(set, s); };
}
// An exact text (ASCII). A mismatch after its first character is reported where the text began, with the
// text alone expected.
inline auto stringP(std::string_view text) {
    return [text](const ParseState& s) { return stringRun(text, s); };
}
Reply<char32_t> anyCharP(const ParseState& s);
Reply<char32_t> spaceP(const ParseState& s);
Reply<char32_t> digitP(const ParseState& s);
Reply<char32_t> letterOrDigitP(const ParseState& s);
// Succeeds without consuming at the end of the input; otherwise fails there, expecting "end of input".
Reply<ParseUnit> endOfInputP(const ParseState& s);

// Runs a parser over a text (UTF-8) from line 1, column 1; yields its value or its error.
template <class P>
std::variant<ParserValue<P>, ParseError> runParser(const P& p, std::string_view text, std::string sourceName = {}) {
    const std::u32string input = decodeUtf8(text);
    ParseState s{input.data(), input.data() + input.size(), SourcePos{}};
    auto r = p(s);
    if (r.ok) return std::move(r.value);
    r.error.sourceName = std::move(sourceName);
    return std::move(r.error);
}
