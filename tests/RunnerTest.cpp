/*
 * Tests the runner in three layers: the built-in STS table as data, the report helpers that format
 * seconds, rates and depths, and the built program run end to end through the shell. End-to-end
 * runs go through runBrevitest, which gives each run its own temporary directory, sends stdout and
 * stderr to files there and reads them back. The line checkers below accept any timing figures but
 * match moves and node counts exactly. Tests that compare two runs, or a run against fixed counts,
 * rely on the same command giving the same moves and node counts.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../runner/Report.h"
#include "../runner/StsTable.h"
#include "Moves/Fen.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Running the built program.

struct ProgramRun {
    // One entry per stdout line, as std::getline gives it, with the newline removed.
    std::vector<std::string> out;  // stdout lines
    std::string err;
    int status = -1;
};

// Wraps s in single quotes for a POSIX shell. Each embedded quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

ProgramRun runBrevitest(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    // The process id together with this counter gives each run its own directory, so two runs in
    // one test never read each other's out.txt.
    static int serial = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("brevitest-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir);
    // Changing into the run directory keeps any file the program writes relative to its working
    // directory inside the tree that remove_all deletes.
    std::string cmd = "cd " + quoted(dir.string()) + " && " + quoted(BREVITEST_PATH);
    for (const std::string& a : args) {
        cmd += ' ';
        cmd += quoted(a);
    }
    // The redirections follow the arguments, so they apply to the program and not to cd.
    cmd += " >out.txt 2>err.txt";
    ProgramRun r;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status. A run that did not exit normally, for example one killed
    // by a signal, is reported as -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream out(dir / "out.txt");
    for (std::string line; std::getline(out, line);) r.out.push_back(line);
    std::ifstream err(dir / "err.txt");
    std::stringstream es;
    es << err.rdbuf();
    r.err = es.str();
    // The directory is removed only after both files have been read into the result.
    fs::remove_all(dir);
    return r;
}

// Board and side-to-move fields of a FEN. A suite record line begins with these two fields and
// nothing else from the FEN.
std::string firstTwoFields(std::string_view fen) {
    std::istringstream in{std::string(fen)};
    std::string board, side;
    in >> board >> side;
    return board + " " + side;
}

// An empty view is rejected, so a lone minus or a point with no digits beside it fails the checks
// below.
bool isDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}
// Strips one minus only, so "--1" leaves "-1", which isDigits rejects.
std::string_view withoutMinus(std::string_view s) { return !s.empty() && s[0] == '-' ? s.substr(1) : s; }

// A line that starts with prefix and goes on with text that is accepted by rest.
template <class F> bool startsWithThen(const std::string& line, std::string_view prefix, F rest) {
    // rfind with start position 0 can only match at the front, which makes it a prefix test.
    return line.rfind(prefix, 0) == 0 && rest(std::string_view(line).substr(prefix.size()));
}

// "Total time (secs): " and a decimal number: digits, a point, digits, maybe an exponent.
bool isTimeLine(const std::string& line) {
    // For "Total time (secs): 1.25e-4" the mantissa is "1.25", split at the point into "1" and
    // "25", and the exponent "-4" passes after its minus is stripped. "3" and "1e5" fail because
    // they have no point.
    return startsWithThen(line, "Total time (secs): ", [](std::string_view v) {
        v = withoutMinus(v);
        const std::size_t e = v.find('e');
        const std::string_view mant = v.substr(0, e);
        const std::size_t dot = mant.find('.');
        if (dot == std::string_view::npos || !isDigits(mant.substr(0, dot)) || !isDigits(mant.substr(dot + 1)))
            return false;
        return e == std::string_view::npos || isDigits(withoutMinus(v.substr(e + 1)));
    });
}

bool isRateLine(const std::string& line) {
    // An optional minus then digits; negative rates can occur when the clock is set back (see the
    // rate test).
    return startsWithThen(line, "Total nps        : ", [](std::string_view v) { return isDigits(withoutMinus(v)); });
}

// Coordinate notation: file then rank for each square, plus an optional lowercase promotion
// letter. "e7e8q" passes; "e7e8k" and "E2e4" fail.
bool isMoveText(std::string_view m) {
    if (m.size() != 4 && m.size() != 5) return false;
    for (int i = 0; i < 4; i += 2)
        if (m[i] < 'a' || m[i] > 'h' || m[i + 1] < '1' || m[i + 1] > '8') return false;
    return m.size() == 4 || std::string_view("nbrq").find(m[4]) != std::string_view::npos;
}

// The move and node count of a driver text " -> bm e2e4, ns 1234" inside a line.
struct BmNs {
    std::string move;
    int64_t nodes = -1;
};
// Any mismatch returns the default BmNs, whose node count of -1 makes the callers'
// greater-than-zero assertions fail.
BmNs driverText(const std::string& line) {
    const std::size_t at = line.find(" -> bm ");
    if (at == std::string::npos) return {};
    const std::size_t comma = line.find(", ns ", at);
    if (comma == std::string::npos) return {};
    // The offset 7 is the length of " -> bm ", and the offset 5 below is the length of ", ns ".
    const std::string move = line.substr(at + 7, comma - at - 7);
    const std::size_t digits = comma + 5;
    std::size_t end = digits;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    // The digits stop at the first non-digit, so in "... -> bm e2e4, ns 1234 (e4)" the count is
    // 1234 and the text " (e4)" is left out.
    if (!isMoveText(move) || end == digits) return {};
    return BmNs{move, std::stoll(line.substr(digits, end - digits))};
}

const std::string sampleFen = "1k1r4/1br2p2/3p1p2/pp2pPb1/2q1P2p/P1PQNB1P/1P4P1/1K1RR3 b - - 0 1";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The built-in table.

TEST(StsTable, HoldsThirteenGroupsInOrder) {
    struct Group {
        const char* prefix;
        int count;
    };
    // Group sizes add up to 97, the asserted table size. Within each group the ids are numbered
    // from 1.
    const Group groups[] = {{"Undermine", 7},
                            {"STS(v2.2) Open Files and Diagonals", 7},
                            {"STS: Knight Outposts/Repositioning/Centralization", 8},
                            {"STS(v4.0) Square Vacancy", 7},
                            {"STS(v5.0) Bishop vs Knight", 8},
                            {"STS(v6.0) Recapturing", 8},
                            {"STS(v7.0) Simplification", 7},
                            {"STS(v8.0) AKPC", 8},
                            {"STS(v9.0) Advancement of a/b/c pawns", 8},
                            {"STS(v10.0) Simplification", 7},
                            {"STS(v11.0) King Activity", 7},
                            {"STS(v12.0) Center Control", 7},
                            {"STS(v13.0) Pawn Play in the Center", 8}};
    // ASSERT rather than EXPECT, so a shorter table stops the test before the loop indexes past
    // its end.
    ASSERT_EQ(stsPositions.size(), 97u);
    std::size_t i = 0;
    for (const Group& g : groups)
        for (int k = 1; k <= g.count; ++k, ++i) {
            char id[128];
            // %03d pads to three digits: group entry 5 gives "Undermine.005".
            std::snprintf(id, sizeof id, "%s.%03d", g.prefix, k);
            EXPECT_EQ(stsPositions[i].id, id) << "record " << i + 1;
        }
    EXPECT_EQ(i, stsPositions.size());
}

TEST(StsTable, PairsEachPositionWithItsBestMove) {
    struct Case {
        int record;
        const char* bm;
        const char* fenStart;
    };
    const Case cases[] = {
        {1, "f5", "1kr5/3n4/q3p2p/p2n2p1/PppB1P2/"},  {8, "Ba7", "1b1r4/3rkp2/"},
        {38, "Ncxd5", "1k1r1r2/p1p5/Bpnbb3/"},       {42, "gxf4", "1q2rnk1/5rb1/"},
        {44, "bxc4", "1qr2rk1/4ppbp/"},              {45, "Nexd4", "1qrr3k/6p1/"},
        {72, "Qxd3+", "1k1r4/1br2p2/3p1p2/pp2pPb1/2q1P2p/"}, {73, "Bxe3", "1k1r4/1br2p2/3p1p2/pp2pPb1/4P2p/"},
        {74, "Rxd1+", "1k1r4/5qp1/"},                {97, "d4", "1r1r2k1/1p3pp1/pNn1b2p/"},
    };
    for (const Case& c : cases) {
        // Record numbers are 1-based, as in the ids; the table index is one less.
        const StsRecord& r = stsPositions[static_cast<std::size_t>(c.record - 1)];
        EXPECT_EQ(r.bm, c.bm) << c.record;
        EXPECT_EQ(r.fen.substr(0, std::string_view(c.fenStart).size()), c.fenStart) << c.record;
    }
    EXPECT_EQ(stsPositions[0].alternatives, "f5=10, Be5+=2, Bf2=3, Bg4=2");
    // Records 83 to 89 carry no alternatives text.
    for (int rec = 83; rec <= 89; ++rec) EXPECT_EQ(stsPositions[static_cast<std::size_t>(rec - 1)].alternatives, "");
}

TEST(StsTable, RecordsFiveAndSixtyFiveHoldTheSamePosition) {
    // Indices 4 and 64 are records 5 and 65.
    const StsRecord& a = stsPositions[4];
    const StsRecord& b = stsPositions[64];
    EXPECT_EQ(a.fen, b.fen);
    EXPECT_EQ(a.bm, "c4");
    EXPECT_EQ(b.bm, "c4");
    EXPECT_EQ(a.id, "Undermine.005");
    EXPECT_EQ(b.id, "STS(v9.0) Advancement of a/b/c pawns.005");
    std::set<std::string_view> fens;
    for (const StsRecord& r : stsPositions) fens.insert(r.fen);
    // 97 records with 96 distinct FENs leaves exactly the one repeated pair checked above.
    EXPECT_EQ(fens.size(), 96u);  // no other repeat
}

TEST(StsTable, EveryFenIsReadableWithSixFields) {
    std::vector<int> castling;
    int blackToMove = 0;
    for (std::size_t i = 0; i < stsPositions.size(); ++i) {
        const std::string fen(stsPositions[i].fen);
        std::istringstream in(fen);
        std::vector<std::string> f;
        for (std::string w; in >> w;) f.push_back(w);
        // Every record has all six FEN fields, with no en-passant square, halfmove clock 0 and
        // move number 1.
        ASSERT_EQ(f.size(), 6u) << fen;
        EXPECT_EQ(f[3], "-");
        EXPECT_EQ(f[4], "0");
        EXPECT_EQ(f[5], "1");
        if (f[2] != "-") {
            castling.push_back(static_cast<int>(i) + 1);
            EXPECT_EQ(f[2], "k");  // Black's king side only
        }
        if (f[1] == "b") ++blackToMove;
        EXPECT_TRUE(fenToPosition(fen).ok()) << fen << ": " << fenToPosition(fen).error;
    }
    // Only records 7 and 21 carry a castling right.
    EXPECT_EQ(castling, (std::vector<int>{7, 21}));
    EXPECT_EQ(blackToMove, 48);
}

// ---------------------------------------------------------------------------------------------
// Report texts.

TEST(RunnerReport, SecondsInTheShortestForm) {
    struct Case {
        double v;
        const char* text;
    };
    // The cases fix the format. Values from 0.1 up to 9999999.5 print in fixed form, and smaller
    // magnitudes or 1e7 print as mantissa and exponent. At least one fractional digit is always
    // printed, so 3 prints as "3.0".
    for (const Case c : {Case{12.5, "12.5"}, Case{3, "3.0"}, Case{0.05, "5.0e-2"}, Case{0.000125, "1.25e-4"},
                         Case{1e7, "1.0e7"}, Case{0.1, "0.1"}, Case{0.25, "0.25"}, Case{1234.5678, "1234.5678"},
                         Case{9999999.5, "9999999.5"}, Case{0, "0.0"}, Case{-2.5, "-2.5"}, Case{-0.001, "-1.0e-3"},
                         Case{2.858924844, "2.858924844"}, Case{100, "100.0"}})
        EXPECT_EQ(secondsText(c.v), c.text) << c.v;
}

TEST(RunnerReport, RateRoundsHalvesToEvenAndNeverDividesByZero) {
    // Ties round to even: 5/2 = 2.5 gives 2, and 7/2 = 3.5 gives 4.
    EXPECT_EQ(rateText(5, 2.0), "2");
    EXPECT_EQ(rateText(7, 2.0), "4");
    EXPECT_EQ(rateText(9371941, 2.858924844), "3278135");
    // Times under a millisecond count as 0.001 s: 1414 / 0.001 = 1414000, for both 0.0 and 0.0005.
    EXPECT_EQ(rateText(1414, 0.0), "1414000");     // no measurable time: counted as one millisecond
    EXPECT_EQ(rateText(0, 0.0), "0");
    EXPECT_EQ(rateText(1414, 0.0005), "1414000");
    EXPECT_EQ(rateText(100, -2.0), "-50");          // a clock set back
    // The count is 64-bit; five billion would overflow 32 bits.
    EXPECT_EQ(rateText(int64_t{5'000'000'000}, 1.0), "5000000000");
}

TEST(RunnerReport, ElapsedSecondsFromTwoReadings) {
    // The second field counts trillionths of a second: (12 - 10) + (100e9 - 900e9) * 1e-12 = 2 -
    // 0.8 = 1.2.
    EXPECT_DOUBLE_EQ(elapsedSeconds({10, 900'000'000'000}, {12, 100'000'000'000}), 1.2);
    EXPECT_EQ(elapsedSeconds({10, 5}, {10, 5}), 0.0);
    EXPECT_LT(elapsedSeconds({12, 0}, {10, 0}), 0.0);
}

TEST(RunnerReport, DepthArgument) {
    EXPECT_EQ(readDepth("6"), 6);
    EXPECT_EQ(readDepth("  4 "), 4);
    EXPECT_EQ(readDepth("-3"), -3);
    EXPECT_EQ(readDepth("0"), 0);
    // Rejected: empty or blank text, fractions, trailing letters, a plus sign without digits, a
    // double minus, and a value too large for a 32-bit int.
    for (const char* bad : {"", " ", "6.5", "six", "4x", "+", "--1", "99999999999"})
        EXPECT_FALSE(readDepth(bad).has_value()) << bad;
}

// ---------------------------------------------------------------------------------------------
// The program end to end.

TEST(Brevitest, SuiteReportHasHeaderRecordLinesAndTotals) {
    const ProgramRun r = runBrevitest({"2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A header line, one line per record, then the time, node-total and rate lines.
    ASSERT_EQ(r.out.size(), 1u + 97u + 3u);
    EXPECT_EQ(r.out[0], "Analyse depth 2 for all selections of STS");
    int64_t sum = 0;
    for (std::size_t i = 0; i < 97; ++i) {
        const StsRecord& rec = stsPositions[i];
        const std::string& line = r.out[i + 1];
        const std::string head = firstTwoFields(rec.fen) + " -> bm ";
        const std::string tail = " (" + std::string(rec.bm) + ")";
        ASSERT_EQ(line.substr(0, head.size()), head) << line;
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        const BmNs d = driverText(line);
        ASSERT_GT(d.nodes, 0) << line;
        // Rebuilding the whole line from its parts shows that nothing else sits between the head,
        // the driver text and the tail.
        EXPECT_EQ(head + d.move + ", ns " + std::to_string(d.nodes) + tail, line);
        sum += d.nodes;
    }
    EXPECT_TRUE(isTimeLine(r.out[98])) << r.out[98];
    // The node total must equal the sum of the per-record counts parsed above.
    EXPECT_EQ(r.out[99], "Total nodes      : " + std::to_string(sum));
    EXPECT_TRUE(isRateLine(r.out[100])) << r.out[100];
}

TEST(Brevitest, SinglePositionReport) {
    const ProgramRun r = runBrevitest({"3", sampleFen});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 4u);
    EXPECT_EQ(r.out[0], "Analyse depth 3 fen " + sampleFen);
    const BmNs d = driverText(r.out[1]);
    ASSERT_GT(d.nodes, 0);
    EXPECT_EQ(r.out[1], " -> bm " + d.move + ", ns " + std::to_string(d.nodes));
    EXPECT_TRUE(isTimeLine(r.out[2])) << r.out[2];
    EXPECT_TRUE(isRateLine(r.out[3])) << r.out[3];

    // The six fields as separate arguments make the same run.
    std::vector<std::string> args{"3"};
    std::istringstream in(sampleFen);
    for (std::string w; in >> w;) args.push_back(w);
    const ProgramRun split = runBrevitest(args);
    ASSERT_EQ(split.status, 0);
    // Only the header and result lines are compared; the time and rate lines change from run to
    // run.
    EXPECT_EQ(split.out[0], r.out[0]);
    EXPECT_EQ(split.out[1], r.out[1]);
}

TEST(Brevitest, DepthBelowTwoSearchesDepthOneOnly) {
    const ProgramRun one = runBrevitest({"1", sampleFen});
    ASSERT_EQ(one.status, 0);
    for (const char* depth : {"0", "-4"}) {
        const ProgramRun r = runBrevitest({depth, sampleFen});
        ASSERT_EQ(r.status, 0) << depth;
        // The header repeats the depth as given, while the result line matches the depth-1 run.
        EXPECT_EQ(r.out[0], std::string("Analyse depth ") + depth + " fen " + sampleFen);
        EXPECT_EQ(r.out[1], one.out[1]);
    }
    // Deeper searches count the nodes of every depth.
    const ProgramRun two = runBrevitest({"2", sampleFen});
    // The count grows with depth because the nodes of every iteration are counted, not only those
    // of the last one.
    EXPECT_GT(driverText(two.out[1]).nodes, driverText(one.out[1]).nodes);
}

TEST(Brevitest, BadDepthOrFenEndsWithExitOneAndNothingOnStdout) {
    // Bad depths with and without a FEN, text that is not a FEN, an empty board, and a board of
    // seven ranks.
    const std::vector<std::vector<std::string>> cases = {
        {"6.5"}, {"six"}, {""}, {"6.5", sampleFen}, {"x", "8/8/8/8/8/8/8/8", "w"},
        {"3", "not a fen"}, {"3", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1"},  // seven ranks
    };
    for (const auto& args : cases) {
        const ProgramRun r = runBrevitest(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_TRUE(r.out.empty()) << args[0] << ": " << (r.out.empty() ? "" : r.out[0]);
        // Every error on stderr begins with the program's name prefix.
        EXPECT_EQ(r.err.rfind("Brevitest: ", 0), 0u) << r.err;
    }
    // A rejected FEN is reported with the reader's own message.
    const std::string bad = "8/8/8/8/8/8/8/8 w - - 0 1";
    const ProgramRun r = runBrevitest({"3", bad});
    EXPECT_EQ(r.err, "Brevitest: " + fenToPosition(bad).error + "\n");
}

TEST(Brevitest, SameCommandGivesTheSameMovesAndNodeCounts) {
    const ProgramRun a = runBrevitest({"3"});
    const ProgramRun b = runBrevitest({"3"});
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    ASSERT_EQ(a.out.size(), 101u);
    ASSERT_EQ(b.out.size(), 101u);
    // Everything but the time and rate lines.
    for (std::size_t i = 0; i < 98; ++i) EXPECT_EQ(a.out[i], b.out[i]);
    EXPECT_EQ(a.out[99], b.out[99]);
}

// Moves that reach a node from elsewhere (the previous iteration's line, a sibling's killer) are
// played only where they are sound: a genuine castling of the line still goes first, and a killer
// promotion is never made from a square that holds no pawn (it would turn that man into a queen).
TEST(Brevitest, LineMovesAndKillersArePlayedOnlyWhereTheyAreSound) {
    struct Case {
        const char* depth;
        const char* fen;
        const char* result;
    };
    // Each case fixes the exact move and node count; if move order changes, the count changes even
    // when the move stays the same.
    const Case cases[] = {
        {"5", "r1bqkbnr/p1p1ppp1/p1np3p/3P4/4P3/7N/PPP2PPP/RNBQK2R b KQkq - 0 5", " -> bm c6e5, ns 12035"},
        {"4", "r3k3/6n1/8/1N6/8/4B3/5p2/R3K2R w KQq - 9 1", " -> bm e1f2, ns 2291"},
        {"6", "r1b2bB1/3kP3/2n4r/1p6/PP3P2/8/8/qN1K2N1 b - - 0 27", " -> bm a1b1, ns 1802075"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = runBrevitest({c.depth, c.fen});
        ASSERT_EQ(r.status, 0) << c.fen;
        ASSERT_EQ(r.out.size(), 4u) << c.fen;
        EXPECT_EQ(r.out[1], c.result) << c.fen;
    }
}

// The bench signature: the suite's node total at a fixed depth. Any change of the search, the move
// order, the evaluation or the move generator shows here first; a commit that changes one of these
// numbers must say why. (The README names the depth-6 total, 9371941.)
TEST(Brevitest, SuiteNodeTotalsAreTheBenchSignature) {
    struct Case {
        const char* depth;
        const char* total;
    };
    // Exact totals for depths 3 and 4; out[99] is the total-nodes line after 97 record lines and
    // the time line.
    const Case cases[] = {{"3", "Total nodes      : 258335"}, {"4", "Total nodes      : 943281"}};
    for (const Case& c : cases) {
        const ProgramRun r = runBrevitest({c.depth});
        ASSERT_EQ(r.status, 0) << c.depth;
        ASSERT_EQ(r.out.size(), 101u) << c.depth;
        EXPECT_EQ(r.out[99], c.total) << c.depth;
    }
}
