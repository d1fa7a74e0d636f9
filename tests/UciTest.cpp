// The UCI grammar: every command, "position" and "go" with their arguments, "setoption", the exact parse
// errors, the text forms and option lookups, and the one-letter debug language.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Uci/Debug.h"
#include "Uci/Uci.h"

namespace {

// Squares are counted from a1 = 0 along each rank, so e2 = 1 * 8 + 4 = 12 and e4 = 3 * 8 + 4 = 28.
// These moves match parsed text only while `makeMove` encodes the same way the parser does.
const Move e2e4 = makeMove(12, 28);
const Move e7e5 = makeMove(52, 36);
const Move d2d4 = makeMove(11, 27);
// e7e8 is kept as a plain move so promotion cases can derive their expected value with
// `promoFromChar`.
const Move e7e8 = makeMove(52, 60);
// Five FEN fields only: the parser reads the sixth field and drops it. Lines therefore append " 1"
// while the expected `PositionSpec` holds this text.
const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0";

// Designated initializers leave every other field at its default. An expected command therefore
// equals a parsed one only if the parser also leaves those fields untouched.
UciCommand plainCommand(UciCommand::Kind k) { return UciCommand{.kind = k}; }
// An empty `PositionSpec` stands for the start position, as its text form "StartPos" shows below.
UciCommand position(PositionSpec spec, std::vector<Move> moves) {
    return UciCommand{.kind = UciCommand::Position, .position = std::move(spec), .moves = std::move(moves)};
}
UciCommand go(std::vector<GoOption> opts) { return UciCommand{.kind = UciCommand::Go, .goOptions = std::move(opts)}; }
UciCommand setOption(OptionArg a) { return UciCommand{.kind = UciCommand::SetOption, .option = std::move(a)}; }
UciCommand debug(bool on) { return UciCommand{.kind = UciCommand::Debug, .debugOn = on}; }
PositionSpec fenSpec(std::string fen) { return PositionSpec{PositionSpec::Pos, std::move(fen)}; }

// Flag kinds such as `Ponder` take the default value 0. Their equality ignores the value anyway.
GoOption opt(GoOption::Kind k, int32_t v = 0) { return GoOption{.kind = k, .value = v}; }
GoOption timeOpt(Color c, int32_t v) { return GoOption{.kind = GoOption::Time, .color = c, .value = v}; }
GoOption incOpt(Color c, int32_t v) { return GoOption{.kind = GoOption::TInc, .color = c, .value = v}; }
GoOption searchMoves(std::vector<Move> ms) { return GoOption{.kind = GoOption::SearchMoves, .moves = std::move(ms)}; }

struct CommandCase {
    std::string line;
    UciCommand command;
};

// A refused line is reported with its full error and the loop continues, so one run lists every
// wrong case. An accepted line is compared as a whole command and printed in its text form when it
// differs.
void expectCommands(const std::vector<CommandCase>& cases) {
    for (const auto& c : cases) {
        const auto r = parseUciLine(c.line);
        if (const auto* e = std::get_if<ParseError>(&r)) {
            ADD_FAILURE() << "\"" << c.line << "\" refused: " << showParseError(*e);
            continue;
        }
        EXPECT_EQ(std::get<UciCommand>(r), c.command)
            << "\"" << c.line << "\" gave " << showUciCommand(std::get<UciCommand>(r));
    }
}

struct ErrorCase {
    std::string line;
    std::string error;
};

// The exact error text is compared: position line, "unexpected" line and expectation list,
// including the order of the expected items.
void expectErrors(const std::vector<ErrorCase>& cases) {
    for (const auto& c : cases) {
        const auto r = parseUciLine(c.line);
        if (const auto* cmd = std::get_if<UciCommand>(&r)) {
            ADD_FAILURE() << "\"" << c.line << "\" accepted as " << showUciCommand(*cmd);
            continue;
        }
        EXPECT_EQ(showParseError(std::get<ParseError>(r)), c.error) << "\"" << c.line << "\"";
    }
}

// Nothing was consumed yet, so leading blanks are still allowed and "white space" leads the list.
const std::string anyCommand =
    "expecting white space, \"ucinewgame\", \"uci\", \"debug\", \"isready\", \"stop\", \"setoption\", \"position\", "
    "\"go\" or \"quit\"";
// Once blanks were read, the label becomes "space", although the same keywords follow.
const std::string anyCommandAfterBlanks =
    "expecting space, \"ucinewgame\", \"uci\", \"debug\", \"isready\", \"stop\", \"setoption\", \"position\", "
    "\"go\" or \"quit\"";

}  // namespace

// "uciok" and "uci newgame" show that a keyword needs no separator and trailing text is dropped.
// "ucinewg" fails as "ucinewgame" and then succeeds as "uci". "good" reads "go" and ends its empty
// option list at "od".
TEST(UciCommands, KeywordsMatchAsPrefixesAndIgnoreWhatFollows) {
    expectCommands({
        {"uci", plainCommand(UciCommand::Uci)},
        {"  uci", plainCommand(UciCommand::Uci)},
        {"uciok", plainCommand(UciCommand::Uci)},
        {"uci newgame", plainCommand(UciCommand::Uci)},
        {"ucinewg", plainCommand(UciCommand::Uci)},
        {"ucinewgame", plainCommand(UciCommand::UciNewGame)},
        {"\tucinewgame now", plainCommand(UciCommand::UciNewGame)},
        {"isready", plainCommand(UciCommand::IsReady)},
        {"isready now", plainCommand(UciCommand::IsReady)},
        {"stop", plainCommand(UciCommand::Stop)},
        {"stopx", plainCommand(UciCommand::Stop)},
        {"quit", plainCommand(UciCommand::Quit)},
        {" \t quitting", plainCommand(UciCommand::Quit)},
        {"good", go({})},
        {"debug on", debug(true)},
        {"debug off", debug(false)},
        {"debugon", debug(true)},
        {"  debug \t off", debug(false)},
        {"debug onward", debug(true)},
        {"debug offon", debug(false)},
        // The carriage return of a CRLF line end is not part of the line.
        {"isready\r", plainCommand(UciCommand::IsReady)},
        {"setoption name Hash\r", setOption({OptionArg::Name, "Hash", ""})},
    });
}

// Columns count from 1, and a tab moves to the next multiple of 8 plus 1. For "\tposition", the
// tab goes to column 9 and the eight letters reach column 17. A keyword that fails part way, as in
// "isread", is reported at column 1, not where it stopped.
TEST(UciCommands, RefusedLinesReportTheFurthestPositionAndEveryExpectation) {
    expectErrors({
        {"", "(line 1, column 1):\nunexpected end of input\n" + anyCommand},
        {"   ", "(line 1, column 4):\nunexpected end of input\n" + anyCommandAfterBlanks},
        {"ponderhit", "(line 1, column 1):\nunexpected \"p\"\n" + anyCommand},
        {"Quit", "(line 1, column 1):\nunexpected \"Q\"\n" + anyCommand},
        {"UCI", "(line 1, column 1):\nunexpected \"U\"\n" + anyCommand},
        {"isread", "(line 1, column 1):\nunexpected \"i\"\n" + anyCommand},
        // The first recorded character wins the "unexpected" line: here the end of input that "ucinewgame" met.
        {"uc",
         "(line 1, column 1):\nunexpected end of input\nexpecting \"ucinewgame\", \"uci\", white space, \"debug\", "
         "\"isready\", \"stop\", \"setoption\", \"position\", \"go\" or \"quit\""},
        {"\tposition", "(line 1, column 17):\nunexpected end of input\nexpecting white space, \"startpos\" or \"fen\""},
        {"position\r", "(line 1, column 9):\nunexpected end of input\nexpecting white space, \"startpos\" or \"fen\""},
        {"debug", "(line 1, column 6):\nunexpected end of input\nexpecting white space or \"o\""},
        {"debug ", "(line 1, column 7):\nunexpected end of input\nexpecting space or \"o\""},
        {"debug x", "(line 1, column 7):\nunexpected \"x\"\nexpecting space or \"o\""},
        {"debug ON", "(line 1, column 7):\nunexpected \"O\"\nexpecting space or \"o\""},
        {"debugger", "(line 1, column 6):\nunexpected \"g\"\nexpecting white space or \"o\""},
        {"debug o", "(line 1, column 8):\nunexpected end of input\nexpecting \"n\" or \"ff\""},
        {"debug ox", "(line 1, column 8):\nunexpected \"x\"\nexpecting \"n\" or \"ff\""},
        {"debug of", "(line 1, column 8):\nunexpected end of input\nexpecting \"ff\""},
        {"debug ofx", "(line 1, column 8):\nunexpected \"x\"\nexpecting \"ff\""},
        {"setoption", "(line 1, column 10):\nunexpected end of input\nexpecting white space or \"name\""},
        {"setoption foo", "(line 1, column 11):\nunexpected \"f\"\nexpecting space or \"name\""},
        {"setoption nam", "(line 1, column 11):\nunexpected end of input\nexpecting \"name\""},
    });
}

// "position" and "startpos" need no blank between them, and neither do "startpos" and "moves".
// Move texts may be joined: "g1f3g8f6" gives two moves. For FEN, tabs between fields become single
// spaces and the sixth field is read and dropped. The field contents, such as "KQKQ" or "00", are
// taken as they stand.
TEST(PositionCommand, ReadsStartposAndFenWithOptionalMoves) {
    expectCommands({
        {"position startpos", position({}, {})},
        {"position startpos  \t", position({}, {})},
        {"positionstartpos", position({}, {})},
        {"position \t startpos", position({}, {})},
        {"position startpos moves e2e4 e7e5", position({}, {e2e4, e7e5})},
        {"position startpos moves\te2e4 \t  e7e5 \t", position({}, {e2e4, e7e5})},
        {"position startposmoves e2e4", position({}, {e2e4})},
        {"position startpos movese2e4", position({}, {e2e4})},
        {"position startpos moves g1f3g8f6", position({}, {Move{405}, Move{4013}})},
        {"position startpos moves e7e8q", position({}, {promoFromChar('q', e7e8)})},
        {"position startpos moves e7e8n e7e8b e7e8r",
         position({}, {promoFromChar('n', e7e8), promoFromChar('b', e7e8), promoFromChar('r', e7e8)})},
        {"position startpos moves e1g1 a1h8", position({}, {Move{262}, Move{63}})},
        {"position startpos moves", position({}, {})},
        {"position startpos moves  ", position({}, {})},
        {"position fen " + startFen + " 1 moves e2e4", position(fenSpec(startFen), {e2e4})},
        {"position fen 8/8/8/8/8/8/8/8 b - - 12 40", position(fenSpec("8/8/8/8/8/8/8/8 b - - 12"), {})},
        {"position fen 8/8/8/8/8/8/8/8\tw\t-\t-\t0\t12 moves e2e4",
         position(fenSpec("8/8/8/8/8/8/8/8 w - - 0"), {e2e4})},
        {"position fen8/8/8/8/8/8/8/8 w KQKQ e3 00 1", position(fenSpec("8/8/8/8/8/8/8/8 w KQKQ e3 00"), {})},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 \t ", position(fenSpec("8/8/8/8/8/8/8/8 w - - 0"), {})},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1moves d2d4", position(fenSpec("8/8/8/8/8/8/8/8 w - - 0"), {d2d4})},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1   moves d2d4 ", position(fenSpec("8/8/8/8/8/8/8/8 w - - 0"), {d2d4})},
    });
}

// Worked column: "position fen " has 13 characters and the board 43. The blank before the side
// letter is therefore column 57, and "x" is column 58.
TEST(PositionCommand, RefusesBrokenArgumentsAndMoveLists) {
    const std::string board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    const std::string afterBlank = "expecting space, white space, \"startpos\" or \"fen\"";
    expectErrors({
        {"position", "(line 1, column 9):\nunexpected end of input\nexpecting white space, \"startpos\" or \"fen\""},
        {"position xyz", "(line 1, column 10):\nunexpected \"x\"\n" + afterBlank},
        {"position STARTPOS", "(line 1, column 10):\nunexpected \"S\"\n" + afterBlank},
        {"position start",
         "(line 1, column 10):\nunexpected \"s\"\nexpecting space, \"startpos\", white space or \"fen\""},
        {"position foo", "(line 1, column 10):\nunexpected \"o\"\nexpecting \"fen\""},
        {"position fen startpos", "(line 1, column 14):\nunexpected \"s\"\nexpecting space"},
        {"position fen", "(line 1, column 13):\nunexpected end of input\nexpecting white space"},
        {"position fen " + board + " x KQkq - 0 1", "(line 1, column 58):\nunexpected \"x\""},
        {"position fen " + board + " w KQkq -", "(line 1, column 66):\nunexpected end of input\nexpecting space"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0",
         "(line 1, column 37):\nunexpected end of input\nexpecting digit or space"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 moves e2e4", "(line 1, column 38):\nunexpected \"m\"\nexpecting digit"},
        {"position fen 8/8/8/8/8/8/8/8 w  - - 0 1", "(line 1, column 32):\nunexpected \" \""},
        {"position fen 8/8/8/8/8/8/8/8 W - - 0 1", "(line 1, column 30):\nunexpected \"W\""},
        // After "moves", every token must be a move text.
        {"position startpos moves e2e4 xyz", "(line 1, column 30):\nunexpected \"x\"\nexpecting move or end of input"},
        {"position startpos moves e2e4 e7e5xyz",
         "(line 1, column 34):\nunexpected \"x\"\nexpecting move or end of input"},
        {"position startpos moves e7e8Q e2e4",
         "(line 1, column 29):\nunexpected \"Q\"\nexpecting move or end of input"},
        {"position startpos moves g1f3b8c6", "(line 1, column 30):\nunexpected \"8\"\nexpecting move or end of input"},
        {"position startpos moves e2e4 e7e9", "(line 1, column 33):\nunexpected \"9\""},
        {"position startpos moves x2e4",
         "(line 1, column 25):\nunexpected \"x\"\nexpecting space, move or end of input"},
        {"position startpos movesx",
         "(line 1, column 24):\nunexpected \"x\"\nexpecting white space, move or end of input"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4 ;",
         "(line 1, column 51):\nunexpected \";\"\nexpecting move or end of input"},
    });
}

// "position startpos" is 17 characters, so the tab after it lands on column 25. "move" matches
// part of "moves", so the expectation drops "white space". After the number, a "." or "x" is met
// while digits were still possible.
TEST(PositionCommand, RefusesAnyTextAfterThePositionThatIsNoMoveList) {
    // Read as the position without its moves, each of these lines would have the engine move for the wrong side.
    const std::string fen = "position fen 8/8/8/8/8/8/8/8 w - - 0 1";
    const auto at = [](int column, const std::string& found, const std::string& expected) {
        return "(line 1, column " + std::to_string(column) + "):\nunexpected \"" + found + "\"\nexpecting " + expected;
    };
    const std::string afterBlank = "space, white space, \"moves\" or end of input";
    const std::string inWord = "space, \"moves\" or end of input";
    const std::string inNumber = "digit, white space, \"moves\" or end of input";
    expectErrors({
        {"position startpos e2e4", at(19, "e", afterBlank)},
        {"position startpos\te2e4", at(25, "e", afterBlank)},
        {"position startpos move e2e4", at(19, "m", inWord)},
        {"position startpos mov", at(19, "m", inWord)},
        {"position startpos Moves e2e4", at(19, "M", afterBlank)},
        {"position startpos xyz", at(19, "x", afterBlank)},
        {fen + " 7 moves e2e4", at(40, "7", afterBlank)},
        {fen + " Moves e2e4", at(40, "M", afterBlank)},
        {fen + " foo", at(40, "f", afterBlank)},
        {fen + ".5 moves e2e4", at(39, ".", inNumber)},
        {fen + "x moves e2e4", at(39, "x", inNumber)},
    });
}

// Options are kept in line order, and repeats are kept: "depth 5 depth 7" gives both. Keywords and
// numbers need no blanks between them, and leading zeros are read.
TEST(GoCommand, ReadsEveryOptionInLineOrder) {
    expectCommands({
        {"go", go({})},
        {"go \t ", go({})},
        {"go infinite", go({opt(GoOption::Infinite)})},
        {"go ponder", go({opt(GoOption::Ponder)})},
        {"go wtime 300000 btime 300000 winc 0 binc 0 movestogo 40",
         go({timeOpt(White, 300000), timeOpt(Black, 300000), incOpt(White, 0), incOpt(Black, 0),
             opt(GoOption::MovesToGo, 40)})},
        {"go movetime 100", go({opt(GoOption::MoveTime, 100)})},
        {"go mate 3", go({opt(GoOption::Mate, 3)})},
        {"go winc 10", go({incOpt(White, 10)})},
        {"go nodes 50000", go({opt(GoOption::Nodes, 50000)})},
        {"go depth 5 depth 7", go({opt(GoOption::Depth, 5), opt(GoOption::Depth, 7)})},
        {"go depth 007", go({opt(GoOption::Depth, 7)})},
        {" \tgo \t depth\t 5", go({opt(GoOption::Depth, 5)})},
        {"gowtime 5", go({timeOpt(White, 5)})},
        {"go wtime100btime200", go({timeOpt(White, 100), timeOpt(Black, 200)})},
        {"go ponderinfinite", go({opt(GoOption::Ponder), opt(GoOption::Infinite)})},
        {"go ponder wtime 60000 btime 60000",
         go({opt(GoOption::Ponder), timeOpt(White, 60000), timeOpt(Black, 60000)})},
        {"go movetime 5 movestogo 3", go({opt(GoOption::MoveTime, 5), opt(GoOption::MovesToGo, 3)})},
        {"go searchmoves e2e4 d2d4", go({searchMoves({e2e4, d2d4})})},
        {"go searchmoves e2e4e7e5", go({searchMoves({e2e4, e7e5})})},
        {"go searchmoves", go({searchMoves({})})},
        {"go infinite searchmoves e2e4", go({opt(GoOption::Infinite), searchMoves({e2e4})})},
        {"go wtime 1000 searchmoves e2e4 \t", go({timeOpt(White, 1000), searchMoves({e2e4})})},
    });
}

// Unlike "position", trailing text after the options is no error. The list simply ends, and every
// option after the first unreadable text is lost. A keyword whose number is missing or signed with
// "+" is dropped as well.
TEST(GoCommand, EndsTheOptionListAtTheFirstTextThatIsNoOption) {
    expectCommands({
        {"gone", go({})},
        {"go ponderx", go({opt(GoOption::Ponder)})},
        {"go foo depth 5", go({})},
        {"go depth 5 foo depth 6", go({opt(GoOption::Depth, 5)})},
        {"go depth", go({})},
        {"go depth x", go({})},
        {"go depth +5", go({})},
        {"go depth 5.5", go({opt(GoOption::Depth, 5)})},
        {"go wtime - 5 depth 3", go({})},
        {"go Depth 5", go({})},
    });
}

// Values saturate at 2147483647, the `int32_t` maximum: 4294967296 reads as 2147483647. A minus
// sign gives 0.
TEST(GoCommand, SaturatesLargeNumbersAndReadsNegativeOnesAsZero) {
    expectCommands({
        {"go nodes 4294967296", go({opt(GoOption::Nodes, 2147483647)})},
        {"go wtime 2147483648", go({timeOpt(White, 2147483647)})},
        {"go wtime 2147483647", go({timeOpt(White, 2147483647)})},
        {"go wtime -120 btime 3000 winc 0", go({timeOpt(White, 0), timeOpt(Black, 3000), incOpt(White, 0)})},
        {"go depth -5", go({opt(GoOption::Depth, 0)})},
    });
}

// An option keyword ends the move list and starts the next option. An unknown word ends the whole
// option list, as "xyz" does here.
TEST(GoCommand, SearchMovesEndsAtTheNextOptionWord) {
    expectCommands({
        {"go searchmoves wtime 1000", go({searchMoves({}), timeOpt(White, 1000)})},
        {"go searchmoves depth 5", go({searchMoves({}), opt(GoOption::Depth, 5)})},
        {"go searchmoves e2e4 wtime 1000", go({searchMoves({e2e4}), timeOpt(White, 1000)})},
        {"go searchmoves e2e4 d2d4 binc 10 btime 20",
         go({searchMoves({e2e4, d2d4}), incOpt(Black, 10), timeOpt(Black, 20)})},
        {"go searchmoves e7e8q depth 3", go({searchMoves({promoFromChar('q', e7e8)}), opt(GoOption::Depth, 3)})},
        {"go searchmoves e2e4 xyz depth 3", go({searchMoves({e2e4})})},
        {"go searchmoves e2e4 ponder", go({searchMoves({e2e4}), opt(GoOption::Ponder)})},
    });
}

// With "value", the name takes every word before that keyword. Without it, only the first run of
// word characters is kept: "Clear Hash" gives "Clear" and "my_opt" gives "my". The value stops at
// the first character that is not part of a word, so "-5" gives "" and "Größe1!" gives "Größe1".
// "VALUE" is not the keyword.
TEST(SetOptionCommand, ReadsTheNameAndTheOptionalValue) {
    using A = OptionArg;
    expectCommands({
        {"setoption name Hash value 32", setOption({A::NameValue, "Hash", "32"})},
        {"setoption name Clear Hash value 5", setOption({A::NameValue, "Clear Hash", "5"})},
        {"setoption name Hash \t  value \t 32", setOption({A::NameValue, "Hash", "32"})},
        {"setoption name Hash value32", setOption({A::NameValue, "Hash", "32"})},
        {"setoption name Hash value 32 64", setOption({A::NameValue, "Hash", "32"})},
        {"setoption name Hash value -5", setOption({A::NameValue, "Hash", ""})},
        {"setoption name Hash value", setOption({A::NameValue, "Hash", ""})},
        {"setoption name value 7", setOption({A::NameValue, "", "7"})},
        {"setoption name foovalue value 3", setOption({A::NameValue, "foo", "value"})},
        {"setoption name my_opt-2 value true", setOption({A::NameValue, "my_opt-2", "true"})},
        {"setoption name Straße value Größe1!", setOption({A::NameValue, "Straße", "Größe1"})},
        {"setoption name Ponder", setOption({A::Name, "Ponder", ""})},
        {"setoption name Clear Hash", setOption({A::Name, "Clear", ""})},
        {"setoption name my_opt", setOption({A::Name, "my", ""})},
        {"setoption name Hash VALUE 3", setOption({A::Name, "Hash", ""})},
        {"setoption name", setOption({A::Name, "", ""})},
        {"setoption name   ", setOption({A::Name, "", ""})},
        {"setoptionname Hash", setOption({A::Name, "Hash", ""})},
        {"  setoption nameHash", setOption({A::Name, "Hash", ""})},
    });
}

// Negative numbers are shown in parentheses. The second argument `true` parenthesizes forms that
// take arguments but leaves bare words such as "Ponder" alone. Quotes and backslashes in names are
// escaped with a backslash.
TEST(TextForms, PrintCommandValuesForTheLog) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {showGoOptionList({timeOpt(White, 60000), timeOpt(Black, 59000), opt(GoOption::MovesToGo, 40)}),
         "[Time White 60000,Time Black 59000,MovesToGo 40]"},
        {showGoOptionList({}), "[]"},
        {showGoOption(searchMoves({e2e4, d2d4})), "SearchMoves [e2e4,d2d4]"},
        {showGoOption(searchMoves({})), "SearchMoves []"},
        {showGoOption(opt(GoOption::Depth, -3)), "Depth (-3)"},
        {showGoOptionList({opt(GoOption::Depth, -3), incOpt(Black, -1), opt(GoOption::Nodes, 0)}),
         "[Depth (-3),TInc Black (-1),Nodes 0]"},
        {showGoOption(opt(GoOption::Depth, 5), true), "(Depth 5)"},
        {showGoOption(opt(GoOption::Ponder), true), "Ponder"},
        {showGoOptionList({opt(GoOption::Ponder), opt(GoOption::Infinite), opt(GoOption::Mate, 2),
                           opt(GoOption::MoveTime, 9), searchMoves({promoFromChar('q', e7e8)})}),
         "[Ponder,Infinite,Mate 2,MoveTime 9,SearchMoves [e7e8q]]"},
        {showUciCommand(position({}, {e2e4, e7e5})), "Position StartPos [e2e4,e7e5]"},
        {showUciCommand(position(fenSpec("8/8/8/8/8/8/8/8 w - - 0"), {})),
         "Position (Pos \"8/8/8/8/8/8/8/8 w - - 0\") []"},
        {showUciCommand(setOption({OptionArg::Name, "Hash", ""})), "SetOption (Name \"Hash\")"},
        {showUciCommand(setOption({OptionArg::NameValue, "a\"b\\c", "1"})),
         "SetOption (NameValue \"a\\\"b\\\\c\" \"1\")"},
        {showUciCommand(debug(true)), "Debug True"},
        {showUciCommand(debug(false), true), "(Debug False)"},
        {showUciCommand(go({opt(GoOption::Ponder)})), "Go [Ponder]"},
        {showUciCommand(plainCommand(UciCommand::Ponderhit), true), "Ponderhit"},
        {showUciCommand(plainCommand(UciCommand::UciNewGame)) + showUciCommand(plainCommand(UciCommand::IsReady)) +
             showUciCommand(plainCommand(UciCommand::Stop)) + showUciCommand(plainCommand(UciCommand::Quit)) +
             showUciCommand(plainCommand(UciCommand::Uci)),
         "UciNewGameIsReadyStopQuitUci"},
        {showPositionSpec({}, true), "StartPos"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// Each lookup returns the first matching option and `std::nullopt` when none matches. Later
// duplicates, such as the second White time, are ignored.
TEST(GoOptionLookups, TakeTheFirstMatchingOption) {
    const std::vector<GoOption> clocks{timeOpt(White, 100),    incOpt(White, 7),        timeOpt(Black, 200),
                                       timeOpt(White, 300),    opt(GoOption::Depth, 5), opt(GoOption::MovesToGo, 30),
                                       opt(GoOption::Depth, 9)};
    EXPECT_EQ(findTimeOpt(White, clocks), 100);
    EXPECT_EQ(findTimeOpt(Black, clocks), 200);
    EXPECT_EQ(findIncOpt(White, clocks), 7);
    EXPECT_EQ(findIncOpt(Black, clocks), std::nullopt);
    EXPECT_EQ(getDepth(clocks), 5);
    EXPECT_EQ(getMovesToGo(clocks), 30);
    const std::vector<GoOption> none{opt(GoOption::Ponder), incOpt(Black, 3)};
    EXPECT_EQ(findTimeOpt(White, none), std::nullopt);
    EXPECT_EQ(getDepth(none), std::nullopt);
    EXPECT_EQ(getMovesToGo({}), std::nullopt);
}

// Equality compares only the fields the kind uses. `Ponder` ignores its value, and `Depth` ignores
// its colour.
TEST(GoOptionEquality, ComparesTheKindAndItsOwnFields) {
    EXPECT_NE(timeOpt(White, 5), timeOpt(Black, 5));
    EXPECT_NE(timeOpt(White, 5), incOpt(White, 5));
    EXPECT_NE(opt(GoOption::Depth, 5), opt(GoOption::Nodes, 5));
    EXPECT_NE(searchMoves({e2e4}), searchMoves({e2e4, d2d4}));
    EXPECT_EQ(searchMoves({e2e4, d2d4}), searchMoves({e2e4, d2d4}));
    EXPECT_EQ(opt(GoOption::Ponder), (GoOption{.kind = GoOption::Ponder, .value = 3}));
    EXPECT_EQ(opt(GoOption::Depth, 5), (GoOption{.kind = GoOption::Depth, .color = Black, .value = 5}));
}

// Only the first letter chooses the command, and the rest is ignored, so "quit" is `QMoves` and
// "exit" is `Eval`. "d" and "f" take an argument directly after the letter, with no blank for "d".
// A capital promotion letter is left unread, giving a plain move.
TEST(DebugLanguage, FirstLetterDecidesTheCommand) {
    struct Case {
        std::string line;
        DebugCommand command;
    };
    const auto cmd = [](DebugCommand::Kind k) { return DebugCommand{.kind = k}; };
    const auto down = [](Move m) { return DebugCommand{.kind = DebugCommand::Down, .move = m}; };
    const auto fen = [](std::string f) { return DebugCommand{.kind = DebugCommand::Fen, .fen = std::move(f)}; };
    const Case cases[] = {
        {"i", cmd(DebugCommand::Init)},
        {"m", cmd(DebugCommand::Moves)},
        {"q", cmd(DebugCommand::QMoves)},
        {"u", cmd(DebugCommand::Up)},
        {"h", cmd(DebugCommand::Help)},
        {"x", cmd(DebugCommand::Exit)},
        {"e", cmd(DebugCommand::Eval)},
        {"v", cmd(DebugCommand::QEval)},
        {"i 123", cmd(DebugCommand::Init)},
        {"im", cmd(DebugCommand::Init)},
        {"vv", cmd(DebugCommand::QEval)},
        {"xyz", cmd(DebugCommand::Exit)},
        {"quit", cmd(DebugCommand::QMoves)},
        {"exit", cmd(DebugCommand::Eval)},
        {"e2e4", cmd(DebugCommand::Eval)},
        {"de2e4", down(e2e4)},
        {"de2e4 anything", down(e2e4)},
        {"dd2d4", down(d2d4)},
        {"de7e8q", down(promoFromChar('q', e7e8))},
        {"de7e8Q", down(e7e8)},
        {"f " + startFen + " 1", fen(startFen)},
        {"f" + startFen + " 1", fen(startFen)},
        {"f \t  " + startFen + " 12", fen(startFen)},
        {"f 8/8/8/8/8/8/8/8\tb\t-\t-\t3\t4", fen("8/8/8/8/8/8/8/8 b - - 3")},
    };
    for (const auto& c : cases) {
        const auto r = parseDebugLine(c.line);
        ASSERT_TRUE(std::holds_alternative<DebugCommand>(r)) << c.line << "\n"
                                                             << showParseError(std::get<ParseError>(r));
        EXPECT_EQ(std::get<DebugCommand>(r), c.command) << c.line;
    }
}

// Unlike UCI lines, a leading blank is refused at column 1. A refused "d" argument carries no
// expectation list. "f " plus the five-field FEN fills 56 columns, so the missing sixth field is
// reported at column 57.
TEST(DebugLanguage, RefusedLinesNameTheTenLettersOrTheBrokenArgument) {
    const std::string letters = "expecting \"f\", \"i\", \"m\", \"q\", \"d\", \"u\", \"h\", \"x\", \"e\" or \"v\"";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"z", "(line 1, column 1):\nunexpected \"z\"\n" + letters},
        {"", "(line 1, column 1):\nunexpected end of input\n" + letters},
        {"I", "(line 1, column 1):\nunexpected \"I\"\n" + letters},
        {" i", "(line 1, column 1):\nunexpected \" \"\n" + letters},
        {"d e2e4", "(line 1, column 2):\nunexpected \" \""},
        {"d2d4", "(line 1, column 2):\nunexpected \"2\""},
        {"d", "(line 1, column 2):\nunexpected end of input"},
        {"f", "(line 1, column 2):\nunexpected end of input\nexpecting white space"},
        {"f ", "(line 1, column 3):\nunexpected end of input\nexpecting space"},
        {"fen " + startFen + " 1", "(line 1, column 2):\nunexpected \"e\"\nexpecting white space"},
        {"f " + startFen, "(line 1, column 57):\nunexpected end of input\nexpecting digit or space"},
    };
    for (const auto& [line, error] : cases) {
        const auto r = parseDebugLine(line);
        ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << line;
        EXPECT_EQ(showParseError(std::get<ParseError>(r)), error) << line;
    }
}
