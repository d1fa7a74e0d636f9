/*
 * Parses one UCI command line into a UciCommand and renders commands back as text.
 * uciCommandParser tries each command parser from the start of the line with backtracking, keeping
 * the report that got furthest. Each command parser reads its keyword through keywordP and then
 * its arguments. Only the position parser requires the end of the line; the other commands leave
 * text after what they read unchecked. The show functions give a constructor-like form, wrapping
 * compound values in parentheses when argForm is set, and the finders pick the first go option of
 * a kind.
 */
#include "Uci/Uci.h"

#include <algorithm>
#include <array>

#include "Struct/StructText.h"
#include "Uci/Tokens.h"

namespace {

// Reads only the keyword and nothing after it, so "stop now" yields Stop and the rest of the line
// is left unread.
Reply<UciCommand> keywordCommand(std::string_view keyword, UciCommand::Kind kind, const ParseState& s) {
    ParseSeq q(s);
    if (!q(keywordP(keyword))) return q.fail<UciCommand>();
    return q.ok(UciCommand{.kind = kind});
}

std::string trimEndBlanks(const std::string& text) {
    // Works on code points so that a multi-byte blank such as U+00A0 is removed whole: "Hash "
    // becomes "Hash".
    std::u32string cs = decodeUtf8(text);
    while (!cs.empty() && isWhiteSpace(cs.back())) cs.pop_back();
    return encodeUtf8(cs);
}

// Name, blanks, "value", blanks, the value as its leading letters and digits.
Reply<OptionArg> nameValueP(const ParseState& s) {
    ParseSeq q(s);
    // The name is everything before the first "value" on the line, so "Hash value 64" gives name
    // "Hash" and value "64". The value may be empty, and anything after its leading letters and
    // digits is not checked.
    const auto name = q([](const ParseState& st) { return keywordHelperP("value", st); });
    if (!name || !q(blanksP)) return q.fail<OptionArg>();
    const auto value = q(manyP(letterOrDigitP));
    if (!value) return q.fail<OptionArg>();
    return q.ok(OptionArg{OptionArg::NameValue, trimEndBlanks(*name),
                          encodeUtf8(std::u32string_view(value->data(), value->size()))});
}

Reply<OptionArg> nameOnlyP(const ParseState& s) {
    ParseSeq q(s);
    // The name ends at the first character that is not a letter or digit, so a blank ends it too.
    // An empty name still succeeds.
    const auto name = q(manyP(letterOrDigitP));
    if (!name) return q.fail<OptionArg>();
    return q.ok(OptionArg{OptionArg::Name, encodeUtf8(std::u32string_view(name->data(), name->size())), {}});
}

// One move and the blanks after it.
Reply<Move> listedMoveP(const ParseState& s) {
    // Built once. When no move starts here and nothing was consumed, the report expects "move"
    // rather than the file and rank characters.
    static const auto moveP = labelP(moveTextP, "move");
    ParseSeq q(s);
    const auto m = q(moveP);
    if (!m || !q(blanksP)) return q.fail<Move>();
    return q.ok(*m);
}

// "moves" and the rest of the line, which must be moves (blanks between them optional: g1f3g8f6 is two),
// or nothing more on the line. Any other text is an error, inside the list or in place of it (a move
// without the keyword, a misspelt keyword, a seventh FEN field): taken as the position without its moves,
// it would have the engine answer for the wrong side.
Reply<UciCommand> moveListP(const PositionSpec& spec, const ParseState& s) {
    auto listP = [&spec](const ParseState& st) {
        ParseSeq q(st);
        // The keyword is retried, so a word that only starts like it ("mov") gives its input back.
        // noListP then runs, and its report of end of input expected is merged in.
        if (!q(tryP(keywordP("moves"))) || !q(blanksP)) return q.fail<UciCommand>();
        // A partial move such as "e2e" consumes input and fails the whole list rather than ending
        // it. After "moves e2e4 e7e5" the list holds two moves and the line must end.
        auto moves = q(manyP(listedMoveP));
        if (!moves || !q(endOfInputP)) return q.fail<UciCommand>();
        return q.ok(UciCommand{.kind = UciCommand::Position, .position = spec, .moves = std::move(*moves)});
    };
    auto noListP = mapP(endOfInputP,
                        [&spec](ParseUnit) { return UciCommand{.kind = UciCommand::Position, .position = spec}; });
    // Once "moves" has been read, a failure inside the list counts as consumed, so noListP does
    // not run and that failure's report is what the caller sees.
    return orP(listP, noListP)(s);
}

Reply<UciCommand> startPosArgP(const ParseState& s) {
    ParseSeq q(s);
    if (!q(keywordP("startpos")) || !q(blanksP)) return q.fail<UciCommand>();
    const auto cmd = q([](const ParseState& st) { return moveListP(PositionSpec{}, st); });
    if (!cmd) return q.fail<UciCommand>();
    return q.ok(*cmd);
}

Reply<UciCommand> fenArgP(const ParseState& s) {
    ParseSeq q(s);
    if (!q(keywordP("fen")) || !q(blanksP)) return q.fail<UciCommand>();
    const auto fen = q(fenTextP);
    if (!fen || !q(blanksP)) return q.fail<UciCommand>();
    // The spec keeps the five joined FEN fields from fenTextP.
    const PositionSpec spec{PositionSpec::Pos, *fen};
    const auto cmd = q([&spec](const ParseState& st) { return moveListP(spec, st); });
    if (!cmd) return q.fail<UciCommand>();
    return q.ok(*cmd);
}

// Moves after "searchmoves". Each blank run and move is tried as one unit, so the list ends in front of the
// next option word ("depth" starts like a move) and that option is read as usual.
Reply<GoOption> searchMovesP(const ParseState& s) {
    // On "searchmoves e2e4 depth 5", the unit after e2e4 reads the blank and 'd', then fails at
    // 'e'. tryP hands the input back, manyP ends before the blank, and goOptionP then reads "depth
    // 5" because keywordP skips blanks.
    static const auto nextMoveP = tryP([](const ParseState& st) {
        ParseSeq q(st);
        if (!q(blanksP)) return q.fail<Move>();
        const auto m = q(moveTextP);
        if (!m) return q.fail<Move>();
        return q.ok(*m);
    });
    ParseSeq q(s);
    if (!q(keywordP("searchmoves"))) return q.fail<GoOption>();
    auto moves = q(manyP(nextMoveP));
    if (!moves) return q.fail<GoOption>();
    return q.ok(GoOption{.kind = GoOption::SearchMoves, .moves = std::move(*moves)});
}

// One go option word. kind selects how optionWordP reads it, and color matters only for Time and
// TInc.
struct OptionWord {
    std::string_view keyword;
    GoOption::Kind kind;
    Color color;
};

// In the order they are tried; no word is a prefix of another.
constexpr std::array<OptionWord, 12> optionWords{{
    {"ponder", GoOption::Ponder, White},
    {"wtime", GoOption::Time, White},
    {"btime", GoOption::Time, Black},
    {"winc", GoOption::TInc, White},
    {"binc", GoOption::TInc, Black},
    {"movestogo", GoOption::MovesToGo, White},
    {"depth", GoOption::Depth, White},
    {"nodes", GoOption::Nodes, White},
    {"mate", GoOption::Mate, White},
    {"movetime", GoOption::MoveTime, White},
    {"infinite", GoOption::Infinite, White},
    {"searchmoves", GoOption::SearchMoves, White},
}};

Reply<GoOption> optionWordP(const OptionWord& w, const ParseState& s) {
    // Ponder and Infinite take the keyword alone, SearchMoves takes its own move list, and every
    // other kind takes the keyword, blanks and a number.
    if (w.kind == GoOption::SearchMoves) return searchMovesP(s);
    ParseSeq q(s);
    if (w.kind == GoOption::Ponder || w.kind == GoOption::Infinite) {
        if (!q(keywordP(w.keyword))) return q.fail<GoOption>();
        return q.ok(GoOption{.kind = w.kind});
    }
    const auto n = q(keywordNumberP(w.keyword));
    if (!n) return q.fail<GoOption>();
    // Kinds without a side store White, whatever the table holds for them.
    const bool coloured = w.kind == GoOption::Time || w.kind == GoOption::TInc;
    return q.ok(GoOption{.kind = w.kind, .color = coloured ? w.color : White, .value = *n});
}

std::string showInt(int32_t v, bool argForm) {
    const std::string s = std::to_string(v);
    // Only negative numbers get parentheses in argument form: -5 shows as (-5), and 5 as 5.
    return argForm && v < 0 ? "(" + s + ")" : s;
}

std::string wrap(bool argForm, const std::string& s) { return argForm ? "(" + s + ")" : s; }

// The first matching option in list order wins, so "wtime 100 wtime 200" gives 100. When no color
// is given, any color matches.
std::optional<int32_t> firstValue(const std::vector<GoOption>& opts, GoOption::Kind kind, std::optional<Color> c) {
    for (const auto& o : opts)
        if (o.kind == kind && (!c || o.color == *c)) return o.value;
    return std::nullopt;
}

}  // namespace

bool GoOption::operator==(const GoOption& o) const {
    // Only the fields the kind uses are compared, so two Ponder options are equal whatever their
    // other fields hold. Time and TInc also compare the color.
    if (kind != o.kind) return false;
    switch (kind) {
        case SearchMoves: return moves == o.moves;
        case Time:
        case TInc: return color == o.color && value == o.value;
        case Ponder:
        case Infinite: return true;
        default: return value == o.value;
    }
}

std::variant<UciCommand, ParseError> parseUciLine(std::string_view line) {
    // The carriage return of a CRLF line end belongs to the terminator, not to the command.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // runParser does not require the end of the line; only position commands check for it
    // themselves.
    return runParser(uciCommandParser, line);
}

Reply<UciCommand> uciCommandParser(const ParseState& s) {
    // "ucinewgame" before "uci": the shorter keyword would match the longer word's start.
    static constexpr std::array<Reply<UciCommand> (*)(const ParseState&), 9> commandParsers{
        uciNewGameP, uciP, debugP, isReadyP, stopP, setoptionP, positionP, goP, quitP};
    ParseError error = unknownError(s.pos);
    bool first = true;
    // Each parser is retried from the start of the line, so a failure after reading part of a
    // keyword does not block the later ones. The first success wins.
    for (auto p : commandParsers) {
        auto r = tryP(p)(s);
        if (r.ok) return r;
        // The first report replaces the starting unknown error. Later ones are merged, and a
        // report further into the line wins whole.
        error = first ? std::move(r.error) : mergeError(std::move(error), std::move(r.error));
        first = false;
    }
    return failReply<UciCommand>(false, s, mergeError(std::move(error), unknownError(s.pos)));
}

Reply<UciCommand> uciNewGameP(const ParseState& s) { return keywordCommand("ucinewgame", UciCommand::UciNewGame, s); }
Reply<UciCommand> uciP(const ParseState& s) { return keywordCommand("uci", UciCommand::Uci, s); }
Reply<UciCommand> isReadyP(const ParseState& s) { return keywordCommand("isready", UciCommand::IsReady, s); }
Reply<UciCommand> stopP(const ParseState& s) { return keywordCommand("stop", UciCommand::Stop, s); }
Reply<UciCommand> quitP(const ParseState& s) { return keywordCommand("quit", UciCommand::Quit, s); }

Reply<UciCommand> debugP(const ParseState& s) {
    // After "debug", blanks and 'o', an 'n' gives true and "ff" gives false. "debug of" fails, and
    // text after on or off is not read.
    static const auto onOffP = orP(mapP(charP(U'n'), [](char32_t) { return true; }),
                                   mapP(stringP("ff"), [](const std::string&) { return false; }));
    ParseSeq q(s);
    if (!q(keywordP("debug")) || !q(blanksP) || !q(charP(U'o'))) return q.fail<UciCommand>();
    const auto on = q(onOffP);
    if (!on) return q.fail<UciCommand>();
    return q.ok(UciCommand{.kind = UciCommand::Debug, .debugOn = *on});
}

Reply<UciCommand> setoptionP(const ParseState& s) {
    ParseSeq q(s);
    // keywordP skips the blanks before "name" itself. The blanks after it are skipped so that the
    // option name starts at its first non-blank.
    if (!q(keywordP("setoption")) || !q(keywordP("name")) || !q(blanksP)) return q.fail<UciCommand>();
    auto arg = q(optionArgP);
    if (!arg) return q.fail<UciCommand>();
    return q.ok(UciCommand{.kind = UciCommand::SetOption, .option = std::move(*arg)});
}

Reply<OptionArg> optionArgP(const ParseState& s) {
    // When no "value" occurs, nameValueP fails after consuming the rest of the line. The retry
    // gives that input back, so nameOnlyP reads from the start of the name.
    static const auto p = orElseP(nameValueP, nameOnlyP);
    return p(s);
}

Reply<UciCommand> positionP(const ParseState& s) {
    // startpos is retried: when its move list fails, fenArgP fails at the 's' without consuming,
    // and the merged report keeps the startpos error that lies further in.
    static const auto argP = orP(tryP(startPosArgP), fenArgP);
    ParseSeq q(s);
    if (!q(keywordP("position")) || !q(blanksP)) return q.fail<UciCommand>();
    auto cmd = q(argP);
    if (!cmd) return q.fail<UciCommand>();
    return q.ok(std::move(*cmd));
}

Reply<UciCommand> goP(const ParseState& s) {
    ParseSeq q(s);
    // "go" alone yields an empty option list. Options may come in any order, and repeats are all
    // kept.
    if (!q(keywordP("go")) || !q(blanksP)) return q.fail<UciCommand>();
    auto opts = q(manyP(goOptionP));
    if (!opts) return q.fail<UciCommand>();
    return q.ok(UciCommand{.kind = UciCommand::Go, .goOptions = std::move(*opts)});
}

Reply<GoOption> goOptionP(const ParseState& s) {
    // Every word is tried from the same place: "movetime" first fails as "movestogo" after reading "move".
    ParseError error = unknownError(s.pos);
    for (const auto& w : optionWords) {
        // tryP makes every failure consumption-free, so when no word matches, manyP in goP ends
        // the option list cleanly there instead of failing the command.
        auto r = tryP([&w](const ParseState& st) { return optionWordP(w, st); })(s);
        if (r.ok) return r;
        error = mergeError(std::move(error), std::move(r.error));
    }
    return failReply<GoOption>(false, s, std::move(error));
}

// Each finder returns the value of the first matching option, or nothing when the list holds no
// such option.
std::optional<int32_t> findTimeOpt(Color c, const std::vector<GoOption>& opts) {
    return firstValue(opts, GoOption::Time, c);
}
std::optional<int32_t> findIncOpt(Color c, const std::vector<GoOption>& opts) {
    return firstValue(opts, GoOption::TInc, c);
}
std::optional<int32_t> getMovesToGo(const std::vector<GoOption>& opts) {
    return firstValue(opts, GoOption::MovesToGo, std::nullopt);
}
std::optional<int32_t> getDepth(const std::vector<GoOption>& opts) {
    return firstValue(opts, GoOption::Depth, std::nullopt);
}

std::string showGoOption(const GoOption& o, bool argForm) {
    switch (o.kind) {
        // SearchMoves and the numeric kinds are compound and get parentheses in argument form.
        // Ponder and Infinite never do, and numbers inside are always shown in argument form.
        case GoOption::SearchMoves: return wrap(argForm, "SearchMoves " + showMoveList(o.moves, ""));
        case GoOption::Ponder: return "Ponder";
        case GoOption::Time: return wrap(argForm, "Time " + show(o.color) + " " + showInt(o.value, true));
        case GoOption::TInc: return wrap(argForm, "TInc " + show(o.color) + " " + showInt(o.value, true));
        case GoOption::MovesToGo: return wrap(argForm, "MovesToGo " + showInt(o.value, true));
        case GoOption::Depth: return wrap(argForm, "Depth " + showInt(o.value, true));
        case GoOption::Nodes: return wrap(argForm, "Nodes " + showInt(o.value, true));
        case GoOption::Mate: return wrap(argForm, "Mate " + showInt(o.value, true));
        case GoOption::MoveTime: return wrap(argForm, "MoveTime " + showInt(o.value, true));
        case GoOption::Infinite: return "Infinite";
    }
    return "";
}

std::string showGoOptionList(const std::vector<GoOption>& opts) {
    // Items are joined by a comma with no blank between them.
    std::string s = "[";
    for (size_t i = 0; i < opts.size(); ++i) {
        if (i > 0) s += ',';
        s += showGoOption(opts[i]);
    }
    return s + "]";
}

std::string showPositionSpec(const PositionSpec& p, bool argForm) {
    // StartPos needs no parentheses; a FEN position shows its text quoted.
    if (p.kind == PositionSpec::StartPos) return "StartPos";
    return wrap(argForm, "Pos " + quoteText(p.fen));
}

std::string showOptionArg(const OptionArg& a, bool argForm) {
    if (a.kind == OptionArg::Name) return wrap(argForm, "Name " + quoteText(a.name));
    return wrap(argForm, "NameValue " + quoteText(a.name) + " " + quoteText(a.value));
}

// Debug shows its flag as True or False. Position shows the spec in argument form, followed by its
// move list.
std::string showUciCommand(const UciCommand& c, bool argForm) {
    switch (c.kind) {
        case UciCommand::Uci: return "Uci";
        case UciCommand::Debug: return wrap(argForm, std::string("Debug ") + (c.debugOn ? "True" : "False"));
        case UciCommand::IsReady: return "IsReady";
        case UciCommand::SetOption: return wrap(argForm, "SetOption " + showOptionArg(c.option, true));
        case UciCommand::UciNewGame: return "UciNewGame";
        case UciCommand::Position:
            return wrap(argForm, "Position " + showPositionSpec(c.position, true) + " " + showMoveList(c.moves, ""));
        case UciCommand::Go: return wrap(argForm, "Go " + showGoOptionList(c.goOptions));
        case UciCommand::Stop: return "Stop";
        case UciCommand::Ponderhit: return "Ponderhit";
        case UciCommand::Quit: return "Quit";
    }
    return "";
}
