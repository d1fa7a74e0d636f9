/*
 * The text and error plumbing of the parser combinators. Input is decoded to code points, and
 * ParseState advances one code point at a time, tracking line and column. The primitive parsers
 * return Reply values whose errors carry typed messages. Errors of alternatives merge by position,
 * and showParseError sorts the messages by kind into lines such as "unexpected …" and "expecting
 * …". quoteText renders code points with escapes so they stay visible in a log line.
 */
#include "Uci/Parser.h"

#include <algorithm>

namespace {

const std::string msgOr = "or";
const std::string msgUnknown = "unknown parse error";
const std::string msgExpecting = "expecting";
const std::string msgUnexpected = "unexpected";
const std::string msgEndOfInput = "end of input";

// Drops empty texts and repeated texts, keeping the first occurrence.
std::vector<std::string> clean(const std::vector<std::string>& xs) {
    std::vector<std::string> out;
    // Order is kept: {"a", "", "b", "a"} gives {"a", "b"}.
    for (const auto& x : xs)
        if (!x.empty() && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    return out;
}

// "a", "a or b", "a, b or c".
std::string commasOr(const std::vector<std::string>& ms) {
    if (ms.empty()) return "";
    if (ms.size() == 1) return ms[0];
    std::string s;
    // For {"a", "b", "c"} the loop builds "a, b", and the return adds " or c".
    for (size_t i = 0; i + 1 < ms.size(); ++i) {
        if (i > 0) s += ", ";
        s += ms[i];
    }
    return s + " " + msgOr + " " + ms.back();
}

std::string showMany(const std::string& prefix, const std::vector<std::string>& texts) {
    const auto ms = clean(texts);
    // Gives "" when every text is empty or repeated, so showParseError's own clean drops the part.
    if (ms.empty()) return "";
    return prefix.empty() ? commasOr(ms) : prefix + " " + commasOr(ms);
}

// Characters that would be invisible or ambiguous inside quotes in a log line.
bool needsEscape(char32_t c) {
    // C0 controls, DEL and the C1 controls.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
    // White space other than the plain space, such as a no-break space.
    if (c != U' ' && isWhiteSpace(c)) return true;
    // Zero-width characters, line and paragraph separators, bidirectional formatting characters
    // and the invisible operators.
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064)) return true;
    // The byte order mark, U+FFFD (so an undecodable byte shows as \65533), surrogates and values
    // past Unicode.
    return c == 0xFEFF || c == 0xFFFD || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
}

// Encodes one code point in one to four bytes, for example 0xE9 as 0xC3 0xA9. quoteText escapes
// surrogates and out-of-range values before they reach here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

ParseError mergeError(ParseError a, ParseError b) {
    // The error that got further along the input wins. At equal positions the messages are
    // concatenated, a's first.
    if (a.pos > b.pos) return a;
    if (b.pos > a.pos) return b;
    a.messages.insert(a.messages.end(), std::make_move_iterator(b.messages.begin()),
                      std::make_move_iterator(b.messages.end()));
    return a;
}

std::string showParseError(const ParseError& e) {
    std::string s;
    if (!e.sourceName.empty()) s += "\"" + e.sourceName + "\" ";
    s += "(line " + std::to_string(e.pos.line) + ", column " + std::to_string(e.pos.column) + "):";
    if (e.messages.empty()) return s + msgUnknown;

    std::vector<std::string> sysUnexpect, unexpect, expect, plain;
    for (const auto& m : e.messages) {
        switch (m.kind) {
            case MessageKind::SysUnExpect: sysUnexpect.push_back(m.text); break;
            case MessageKind::UnExpect: unexpect.push_back(m.text); break;
            case MessageKind::Expect: expect.push_back(m.text); break;
            case MessageKind::Message: plain.push_back(m.text); break;
        }
    }
    // The character the parser met is shown only when no parser said what it found unexpected.
    std::string showSysUnexpect;
    if (unexpect.empty() && !sysUnexpect.empty())
        showSysUnexpect = msgUnexpected + " " + (sysUnexpect[0].empty() ? msgEndOfInput : sysUnexpect[0]);
    // Empty parts, such as a kind with no messages, and repeated parts are dropped.
    const std::vector<std::string> parts = clean(
        {showSysUnexpect, showMany(msgUnexpected, unexpect), showMany(msgExpecting, expect), showMany("", plain)});
    for (const auto& p : parts) s += "\n" + p;
    return s;
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Bytes that start no valid sequence become U+FFFD and advance by one byte. A stray continuation
// byte leaves len at 0, and overlong forms, surrogates and values past 0x10FFFF are refused. So
// "\xC3(" gives U+FFFD followed by '('.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out += b0;
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, c = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, c = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, c = b0 & 0x07, min = 0x10000;
        }
        bool good = len > 0 && i + len <= s.size();
        for (int k = 1; good && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) good = false;
            c = c << 6 | (b & 0x3F);
        }
        if (good && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            out += c;
            i += len;
        } else {
            out += char32_t{0xFFFD};
            ++i;
        }
    }
    return out;
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    // One byte per code point is a lower bound for the result.
    out.reserve(s.size());
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

// Quote, backslash and the C control characters get named escapes. Other characters that
// needsEscape picks get a decimal code: U+00A0 followed by '1' becomes "\160\&1".
std::string quoteText(std::u32string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        switch (c) {
            case U'"': out += "\\\""; continue;
            case U'\\': out += "\\\\"; continue;
            case U'\a': out += "\\a"; continue;
            case U'\b': out += "\\b"; continue;
            case U'\t': out += "\\t"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\v': out += "\\v"; continue;
            case U'\f': out += "\\f"; continue;
            case U'\r': out += "\\r"; continue;
            default: break;
        }
        if (!needsEscape(c)) {
            appendUtf8(out, c);
            continue;
        }
        out += '\\';
        out += std::to_string(static_cast<uint32_t>(c));
        // "\&" keeps a following digit from reading as part of the code.
        if (i + 1 < s.size() && s[i + 1] >= U'0' && s[i + 1] <= U'9') out += "\\&";
    }
    return out + "\"";
}

// Decoding first means invalid bytes appear as \65533.
std::string quoteText(std::string_view utf8) { return quoteText(decodeUtf8(utf8)); }

// Needs a state not at the end. A tab moves the column to the next 8k+1: column 3 becomes 3 + 8 -
// 2 = 9.
ParseState advanceState(const ParseState& s) {
    ParseState n = s;
    const char32_t c = *n.cur++;
    if (c == U'\n') {
        ++n.pos.line;
        n.pos.column = 1;
    } else if (c == U'\t') {
        n.pos.column += 8 - (n.pos.column - 1) % 8;
    } else {
        ++n.pos.column;
    }
    return n;
}

// An error with no messages, which showParseError renders as "unknown parse error".
ParseError unknownError(SourcePos pos) { return ParseError{{}, pos, {}}; }

ParseError unexpectedHere(const ParseState& s) {
    // At the end the found text is empty, which showParseError turns into "end of input".
    std::string found = s.atEnd() ? std::string() : quoteText(std::u32string_view(s.cur, 1));
    return ParseError{{}, s.pos, {ParseMessage{MessageKind::SysUnExpect, std::move(found)}}};
}

ParseError relabel(ParseError e, const std::string& label) {
    // All earlier Expect messages are replaced by the one label, put first. Unexpected and plain
    // messages stay.
    std::erase_if(e.messages, [](const ParseMessage& m) { return m.kind == MessageKind::Expect; });
    e.messages.insert(e.messages.begin(), ParseMessage{MessageKind::Expect, label});
    return e;
}

Reply<char32_t> charRun(char32_t c, const ParseState& s) {
    auto r = satisfyP([c](char32_t x) { return x == c; })(s);
    // A failure then reads as expecting the quoted character instead of the bare predicate's
    // messages.
    if (!r.ok) r.error = relabel(std::move(r.error), quoteText(std::u32string_view(&c, 1)));
    return r;
}

Reply<char32_t> oneOfRun(std::u32string_view set, const ParseState& s) {
    // No label: a failure carries only what satisfyP reports.
    return satisfyP([set](char32_t x) { return set.find(x) != std::u32string_view::npos; })(s);
}

Reply<std::string> stringRun(std::string_view text, const ParseState& s) {
    ParseState cur = s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (cur.atEnd() || *cur.cur != static_cast<unsigned char>(text[i])) {
            // Reported where the text began, whatever character broke the match.
            ParseError e = unexpectedHere(cur);
            e.pos = s.pos;
            e = relabel(std::move(e), quoteText(text));
            // The failure counts as consuming once one character matched. Matching "go" against
            // "gx" fails consumed, so a choice tries no further alternative.
            return failReply<std::string>(i > 0, s, std::move(e));
        }
        cur = advanceState(cur);
    }
    // An empty text succeeds without consuming.
    return okReply(std::string(text), !text.empty(), cur, unknownError(cur.pos));
}

Reply<char32_t> anyCharP(const ParseState& s) {
    return satisfyP([](char32_t) { return true; })(s);
}

Reply<char32_t> spaceP(const ParseState& s) {
    // Built once, on the first call, and reused afterwards.
    static const auto p = labelP(satisfyP(isWhiteSpace), "space");
    return p(s);
}

Reply<char32_t> digitP(const ParseState& s) {
    static const auto p = labelP(satisfyP([](char32_t c) { return c >= U'0' && c <= U'9'; }), "digit");
    return p(s);
}

Reply<char32_t> letterOrDigitP(const ParseState& s) {
    static const auto p = labelP(satisfyP(isLetterOrDigit), "letter or digit");
    return p(s);
}

Reply<ParseUnit> endOfInputP(const ParseState& s) {
    if (s.atEnd()) return okReply(ParseUnit{}, false, s, unknownError(s.pos));
    // Succeeds only at the end, without consuming. Anywhere else it reports the character found
    // and "expecting end of input".
    return failReply<ParseUnit>(false, s, relabel(unexpectedHere(s), msgEndOfInput));
}
