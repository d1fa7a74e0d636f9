/*
 * Parses one debug line by trying the entries of debugLetters in table order: debugLetterP matches
 * one letter and, for f and d only, reads its argument. debugCommandP stops at the first attempt
 * that succeeds or consumed input, and otherwise gathers the failures into one error.
 * parseDebugLine strips a trailing carriage return and hands the line to runParser.
 */
#include "Uci/Debug.h"

#include <array>

#include "Uci/Tokens.h"

namespace {

struct DebugLetter {
    char32_t letter;
    DebugCommand::Kind kind;
};

// In the order they are tried; only "f" and "d" read an argument.
constexpr std::array<DebugLetter, 10> debugLetters{{
    {U'f', DebugCommand::Fen},
    {U'i', DebugCommand::Init},
    {U'm', DebugCommand::Moves},
    {U'q', DebugCommand::QMoves},
    {U'd', DebugCommand::Down},
    {U'u', DebugCommand::Up},
    {U'h', DebugCommand::Help},
    {U'x', DebugCommand::Exit},
    {U'e', DebugCommand::Eval},
    {U'v', DebugCommand::QEval},
}};

Reply<DebugCommand> debugLetterP(const DebugLetter& d, const ParseState& s) {
    ParseSeq q(s);
    if (!q(charP(d.letter))) return q.fail<DebugCommand>();
    // "f" needs blanks and then FEN text after the letter. Without them, the letter has already
    // been read and the attempt fails there.
    if (d.kind == DebugCommand::Fen) {
        if (!q(blanksP)) return q.fail<DebugCommand>();
        auto fen = q(fenTextP);
        if (!fen) return q.fail<DebugCommand>();
        return q.ok(DebugCommand{.kind = DebugCommand::Fen, .fen = std::move(*fen)});
    }
    if (d.kind == DebugCommand::Down) {
        const auto m = q(moveTextP);
        if (!m) return q.fail<DebugCommand>();
        return q.ok(DebugCommand{.kind = DebugCommand::Down, .move = *m});
    }
    return q.ok(DebugCommand{.kind = d.kind});
}

// Ordinary choice: the first letter that matches decides, and its failure is the line's.
Reply<DebugCommand> debugCommandP(const ParseState& s) {
    ParseError error = unknownError(s.pos);
    bool first = true;
    for (const auto& d : debugLetters) {
        auto r = debugLetterP(d, s);
        // An attempt that consumed input decides the line even when it failed. So "f" with a
        // broken FEN reports that failure, and the later letters are never tried.
        if (r.ok || r.consumed) return r;
        // mergeError keeps the error lying furthest along; at equal positions it joins the
        // messages, so a line matching no letter lists every letter as expected.
        error = first ? std::move(r.error) : mergeError(std::move(error), std::move(r.error));
        first = false;
    }
    return failReply<DebugCommand>(false, s, std::move(error));
}

}  // namespace

std::variant<DebugCommand, ParseError> parseDebugLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return runParser(debugCommandP, line);
}
