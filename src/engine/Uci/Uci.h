#pragma once
// The UCI grammar: one input line becomes a UciCommand or a positioned parse error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Struct/Struct.h"
#include "Uci/Parser.h"

// The argument of "setoption": the option name alone, or the name and its value, as typed.
struct OptionArg {
    enum Kind { Name, NameValue };
    Kind kind = Name;
    std::string name{};
    std::string value{};  // empty for Name
    bool operator==(const OptionArg&) const = default;
};

// The position of "position": the start position, or Pos with the first five FEN fields joined by single blanks.
struct PositionSpec {
    enum Kind { StartPos, Pos };
    Kind kind = StartPos;
    std::string fen{};  // empty for StartPos
    bool operator==(const PositionSpec&) const = default;
};

// One option of "go". Only the fields of the kind are meaningful; equality compares only those.
struct GoOption {
    enum Kind { SearchMoves, Ponder, Time, TInc, MovesToGo, Depth, Nodes, Mate, MoveTime, Infinite };
    Kind kind = Ponder;
    Color color = White;        // Time, TInc
    int32_t value = 0;          // Time, TInc, MovesToGo, Depth, Nodes, Mate, MoveTime
    std::vector<Move> moves{};  // SearchMoves
    bool operator==(const GoOption& o) const;
};

// One parsed line. Only the fields of the kind are filled; the others keep their defaults. Ponderhit is
// kept though no parser makes it ("ponderhit" is not a command).
struct UciCommand {
    enum Kind { Uci, Debug, IsReady, SetOption, UciNewGame, Position, Go, Stop, Ponderhit, Quit };
    Kind kind = Uci;
    bool debugOn = false;               // Debug: true for "on", false for "off"
    OptionArg option{};                 // SetOption
    PositionSpec position{};            // Position
    std::vector<Move> moves{};          // Position: the moves played from it, in line order
    std::vector<GoOption> goOptions{};  // Go: the options in line order
    bool operator==(const UciCommand&) const = default;
};

// Parses one line (a trailing carriage return is dropped; text after a complete command is ignored, except
// after "position", whose position may be followed only by its move list).
std::variant<UciCommand, ParseError> parseUciLine(std::string_view line);

// The parser of one command line: the nine command parsers tried in order, each from the start of the line.
Reply<UciCommand> uciCommandParser(const ParseState& s);

// The command parsers, in the order uciCommandParser tries them.
Reply<UciCommand> uciNewGameP(const ParseState& s);
Reply<UciCommand> uciP(const ParseState& s);
Reply<UciCommand> debugP(const ParseState& s);
Reply<UciCommand> isReadyP(const ParseState& s);
Reply<UciCommand> stopP(const ParseState& s);
Reply<UciCommand> setoptionP(const ParseState& s);
Reply<UciCommand> positionP(const ParseState& s);
Reply<UciCommand> goP(const ParseState& s);
Reply<UciCommand> quitP(const ParseState& s);

// The option name and optional value after "setoption name" and its blanks; never fails.
Reply<OptionArg> optionArgP(const ParseState& s);
// Exactly one "go" option at the current position; fails without consuming when none stands there.
Reply<GoOption> goOptionP(const ParseState& s);

// The clock time of a colour: the first Time option of that colour.
std::optional<int32_t> findTimeOpt(Color c, const std::vector<GoOption>& opts);
// The increment of a colour: the first TInc option of that colour.
std::optional<int32_t> findIncOpt(Color c, const std::vector<GoOption>& opts);
// The number of the first MovesToGo option.
std::optional<int32_t> getMovesToGo(const std::vector<GoOption>& opts);
// The number of the first Depth option.
std::optional<int32_t> getDepth(const std::vector<GoOption>& opts);

// Text forms for log lines; argForm wraps a value with fields in parentheses, as when it stands inside another.
std::string showGoOption(const GoOption& o, bool argForm = false);
std::string showGoOptionList(const std::vector<GoOption>& opts);  // [Time White 60000,MovesToGo 40]
std::string showPositionSpec(const PositionSpec& p, bool argForm = false);
std::string showOptionArg(const OptionArg& a, bool argForm = false);
std::string showUciCommand(const UciCommand& c, bool argForm = false);
