#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "Config/Config.h"
#include "Context/ContextExtras.h"
#include "Driver/Engine.h"
#include "Driver/EngineGlue.h"
#include "Driver/EngineSearch.h"
#include "Driver/Go.h"
#include "Driver/GuiMoves.h"
#include "Driver/InfoLines.h"
#include "Driver/Position.h"
#include "Driver/Replies.h"
#include "Driver/TimeControl.h"
#include "Driver/Writers.h"
#include "Eval/Eval.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Search/History.h"
#include "Struct/StructExtras.h"
#include "EngineTestSupport.h"

namespace {

// Leaf count of the legal-move tree, with en passant and castling tracked as a GUI would play them.
int64_t perft(const MyPos& p, int epTarget, int depth) {
    std::array<Move, maxLegalMoves> moves;
    const int n = legalMoves(p, epTarget, moves.data());
    if (depth == 1) return n;
    int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = moves[static_cast<size_t>(i)];
        const MyPos next = doFromToMove(m, p);
        total += perft(next, enPassantTargetAfter(p, m), depth - 1);
    }
    return total;
}

MyState startState() {
    initTables();
    return MyState{{refreshedStartPosition()}, newCacheOfSize(std::nullopt), historyNew(), Stats{0, 0},
                   defaultEvalState()};
}


std::vector<Move> uciMoves(std::initializer_list<const char*> texts) {
    std::vector<Move> ms;
    for (const char* t : texts) ms.push_back(mv(t));
    return ms;
}

const MyState& builtState(const std::variant<MyState, std::string>& r) {
    if (const auto* why = std::get_if<std::string>(&r)) ADD_FAILURE() << *why;
    return std::get<MyState>(r);
}

SquareContent contentAt(const MyState& s, const char* square) {
    return squareContentOf(currentPos(s), (square[1] - '1') * 8 + (square[0] - 'a'));
}

GoOption goOpt(GoOption::Kind kind, int32_t value = 0, Color c = White) {
    GoOption o;
    o.kind = kind;
    o.value = value;
    o.color = c;
    return o;
}

// What one search thread's work on chg shows: the lines to the interface and the log lines, in order.
struct SearchRun {
    std::vector<std::string> out;
    std::vector<std::string> log;
    bool working = true;  // Chg's flag afterwards
};

SearchRun runSearch(Chg chg, SearchLimits limits) {
    chg.config = defaultGConfig();
    chg.working = true;
    Ctx ctx = newContext(std::move(chg), wallClockNow(), 0, "");
    std::thread forwarder([ctx] { infoForwarder(ctx); });
    const auto mon = newEngineMonitor(ctx);
    searchWrapper(limits, *mon);
    ctx.infoChan->close();
    forwarder.join();
    ctx.guiChan->close();
    ctx.logChan->close();
    SearchRun run;
    while (auto l = ctx.guiChan->take()) run.out.push_back(*l);
    while (auto l = ctx.logChan->take()) run.log.push_back(*l);
    run.working = readChg(ctx).working;
    return run;
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Time allotment

TEST(Engine, TimeForMoveGivesTheWorkedValues) {
    struct Case {
        int32_t remaining, inc, movesToGo, score, budget, hard;
    };
    const Case cases[] = {
        {60000, 0, 0, 0, 2000, 3560},     {60000, 1000, 20, 0, 4000, 6520}, {120000, 2000, 0, 0, 6000, 10080},
        {300000, 0, 0, 350, 16666, 27666}, {300000, 0, 0, -1250, 100000, 151000},
        {10000, 0, 1, 0, 10000, 9980},     {10000, 0, 2, 0, 5000, 7500},     {9000, 0, 0, 0, 300, 534},
        {8000, 0, 0, 0, 266, 474},         {7999, 0, 0, 0, 200, 376},        {5000, 5000, 0, 0, 200, 346},
        {220, 0, 0, 0, 200, 200},          {100, 0, 0, 0, 200, 80},          {0, 1000, 0, 0, 200, -20},
        {0, 2000, 0, 0, 2000, -20},        {0, 0, 40, 500, 0, 0},
    };
    for (const Case& c : cases) {
        const SearchLimits clock{.remaining = c.remaining, .increment = c.inc, .movesToGo = c.movesToGo};
        const auto [budget, hard] = timeForMove(clock, c.score);
        EXPECT_EQ(budget, c.budget) << c.remaining << " " << c.inc << " " << c.movesToGo << " " << c.score;
        EXPECT_EQ(hard, c.hard) << c.remaining << " " << c.inc << " " << c.movesToGo << " " << c.score;
    }
}

TEST(Engine, MovesLeftDependOnTheScoreMagnitudeOnly) {
    struct Case {
        int32_t score, moves;
    };
    const Case cases[] = {{0, 30}, {99, 30}, {100, 28}, {-199, 28}, {350, 18}, {-450, 12}, {799, 6},
                          {800, 3}, {-800, 3}, {INT32_MAX, 3}, {INT32_MIN, 3}};
    for (const Case& c : cases) EXPECT_EQ(movesLeftFor(c.score), c.moves) << c.score;
}

TEST(Engine, TimeForMoveSurvivesNegativeAndExtremeClocks) {
    // Negative remaining times, budgets of 0 or less and values at the 32-bit limits: no division by
    // zero, no overflow, always integers, and the hard limit never above remaining - 20.
    const int32_t remainings[] = {-100000, -500, -30, -1, 0, 1, 20, 7999, 8000, INT32_MAX};
    const int32_t incs[] = {INT32_MIN, -1000, 0, 1, 1499, 1500, INT32_MAX};
    const int32_t mtgs[] = {-5, 0, 1, 40, INT32_MAX};
    for (int32_t rem : remainings)
        for (int32_t inc : incs)
            for (int32_t mtg : mtgs) {
                const auto [budget, hard] = timeForMove({.remaining = rem, .increment = inc, .movesToGo = mtg}, 0);
                if (rem == 0 && inc == 0) {
                    EXPECT_EQ(budget, 0);
                    EXPECT_EQ(hard, 0);
                } else {
                    EXPECT_LE(static_cast<int64_t>(hard), std::max<int64_t>(static_cast<int64_t>(rem) - 20, INT32_MIN));
                }
                (void)budget;
            }
    // saturated, not wrapped
    EXPECT_EQ(timeForMove({.remaining = INT32_MAX, .increment = INT32_MAX, .movesToGo = 1}, 0).first, INT32_MAX);
    // A clock named but empty is a clock: the budget of an empty one, not the (0, 0) of none.
    EXPECT_EQ(timeForMove({.clockNamed = true}, 0), std::make_pair(200, -20));
}

TEST(Engine, ScoreAdjustsTheBudgetByFloorDivision) {
    struct Case {
        int32_t budget, score, adjusted;
    };
    const Case cases[] = {{1000, 26, 800}, {1000, 25, 1000}, {1000, -25, 1000}, {1000, -26, 1200},
                          {1003, 30, 802}, {1003, -30, 1203}, {-7, 30, -6},   {INT32_MAX, -30, INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(scoreAdjustTime(c.budget, c.score), c.adjusted) << c.budget << " " << c.score;
}

TEST(Engine, MoveTimeCapKeepsAReserveOnTheClock) {
    for (int32_t rem : {1, 10, 50, 100, 300, 1000, 2000, 10000, 60000, 1000000, INT32_MAX})
        for (int32_t mtg : {0, 1, 2, 40}) {
            const int64_t cap = moveTimeCap(rem, 100, mtg);
            const int64_t available = static_cast<int64_t>(rem) - clockSafetyMargin(rem);
            EXPECT_GE(cap, 0) << rem;
            EXPECT_LE(cap, std::max<int64_t>(0, available)) << rem;
            if (mtg != 1) {
                EXPECT_LE(cap, std::max<int64_t>(0, available / 2 + 50)) << rem;
            }
            EXPECT_GE(clockSafetyMargin(rem), 30) << rem;
        }
    struct Case {
        int32_t remaining, inc, movesToGo;
        int64_t cap;
    };
    const Case cases[] = {
        {2000, 50, 0, 188},      // (2000 - 92 - 600) / 8 + 25
        {857, 50, 0, 50},        // the steady state of 2 s + 50 ms, four increments beyond the reserve: a move
                                 // spends about the increment
        {650, 50, 0, 0},         // at the reserve: nothing beyond the first depth, so the increment refills
        {236, 50, 0, 0},         //   the clock (a share without reserve settled here, near four increments)
        {1000, 0, 0, 11},        // sudden death: (1000 - 61 - 600) / 30, the clock must last the whole game
        {5000, 0, 40, 120},      // 40 moves in 5 s: (5000 - 186) / 40, an equal share for each move
        {10000, 0, 1, 9658},     // the last move before the time control may use all but the margin
        {10000, 0, 2, 4829},
        {40, 100, 0, 0},         // a little beyond the margin, all of it in the reserve: nothing
        {20, 100, 0, 0},         // nothing beyond the margin
        {0, 2000, 0, 1000},      // nothing on the clock: half the increment
        {-500, 2000, 0, 1000},
        {-500, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveTimeCap(c.remaining, c.inc, c.movesToGo), c.cap) << c.remaining << "+" << c.inc;
}

TEST(Engine, SuddenDeathKeepsAReserveForTheMovesStillToCome) {
    struct Case {
        int32_t remaining;
        int64_t cap;
    };
    const Case cases[] = {
        {60000, 1946},  // (60000 - 1000 - 600) / 30
        {5000, 140},    // (5000 - 186 - 600) / 30
        {1000, 11},     // (1000 - 61 - 600) / 30
        {640, 0},       // 640 - 50 is less than the reserve: nothing beyond the first depth
        {100, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(moveTimeCap(c.remaining, 0, 0), c.cap) << c.remaining;
}

TEST(Engine, EveryClockLastsALongGameWhenEachAnswerSpendsItsAllotment) {
    // 250 moves, each spending its whole cap and a fixed 2 ms besides (the round trip, a first depth), the
    // clock credited the increment after each and refilled at each time control. A share of the whole
    // clock lost on time at move 108 from 1 s + 0, 157 from 5 s + 0; one without reserve with an increment
    // settled near four increments (58 ms at 1 s + 10 ms, where any delay loses the game).
    struct Case {
        int32_t start, inc, movesToGo;
        int64_t lowestAtLeast;
    };
    const Case cases[] = {
        {1000, 10, 0, 600},   {10000, 100, 0, 900}, {2000, 50, 0, 700}, {60000, 1000, 0, 3000},
        {100, 100, 0, 90},    // from under the reserve: each answer spends less than the increment
        {1000, 0, 0, 250},    {5000, 0, 0, 400},    {60000, 0, 0, 550},
        {5000, 0, 40, 30},    // the last move before each control may spend all but the margin
    };
    for (const Case& c : cases) {
        int64_t clock = c.start;
        int64_t lowest = clock;
        int32_t toGo = c.movesToGo;
        for (int move = 1; move <= 250; ++move) {
            clock -= moveTimeCap(static_cast<int32_t>(clock), c.inc, toGo) + 2;
            lowest = std::min(lowest, clock);
            clock += c.inc;
            if (toGo == 1) clock += c.start;
            if (toGo > 0) toGo = toGo == 1 ? c.movesToGo : toGo - 1;
        }
        EXPECT_GE(lowest, c.lowestAtLeast) << c.start << "+" << c.inc << " / " << c.movesToGo;
    }
}

TEST(Engine, TheFirstDepthStopsAtTheMovesCapUnderEveryClock) {
    // A first depth takes a millisecond on an ordinary board but seconds on one crowded with queens, so
    // it keeps to the cap like every later depth.
    struct Case {
        SearchLimits limits;
        std::optional<int64_t> stop;
    };
    const Case cases[] = {
        {{}, std::nullopt},                                  // no clock: only the depth limit ends it
        {{.maxDepth = 1}, std::nullopt},
        {{.clockNamed = true}, 0},                           // named but empty: at once
        {{.movesToGo = 10, .clockNamed = true}, 0},
        {{.remaining = -5, .clockNamed = true}, 0},          // run out below 0
        {{.increment = 100, .clockNamed = true}, 50},        // empty with an increment: half of it
        {{.increment = 2000, .clockNamed = true}, 1000},
        {{.increment = 2000}, 1000},                         // an increment alone is a clock too
        {{.remaining = 63, .increment = 10}, 2},             // at the reserve: the least a first depth is given
        {{.remaining = 640}, 2},                             // sudden death at the reserve
        {{.remaining = 3}, 1},                               //   but not more than half the clock
        {{.remaining = 1000}, 11},                           // the cap in sudden death
        {{.remaining = 2000, .increment = 50}, 188},         // with an increment
        {{.remaining = 100, .movesToGo = 40}, 2},            // the equal share of 1 ms, raised to the least
        {{.remaining = 1500, .movesToGo = 1}, 1424},         // caps of a second and more: the cap as well
        {{.remaining = 2000, .increment = 2000}, 1163},
        {{.remaining = 40000}, 1280},
        {{.remaining = 60000, .increment = 1000}, 7800},
        {{.remaining = 300000, .movesToGo = 40}, 7475},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstDepthStop(c.limits), c.stop) << c.limits.remaining << "+" << c.limits.increment << " / "
                                                     << c.limits.movesToGo << (c.limits.clockNamed ? " named" : "");
}

TEST(Engine, TheTimePlanSaysWhenADepthStopsAndWhetherAnotherBegins) {
    // A search started at the clock reading 10000 whose first depth ends at now with score, depth and
    // root moves as given: the first depth's stop time, the time left to the deadline, whether another
    // depth begins and, if so, its stop time.
    struct Case {
        SearchLimits limits;
        int32_t now, score, depth;
        size_t rootMoves;
        int32_t firstStop;
        int64_t timeLeft;
        bool another;
        int32_t nextStop;
    };
    const SearchLimits minute{.remaining = 60000};  // budget 2000, hard limit 3560, cap 1946 at score 0
    const Case cases[] = {
        {{}, 10300, 10, 1, 20, 0, -300, true, 0},     // no clock: no stop time, only the depth limit ends it
        {{}, 10300, 10, 4, 1, 0, -300, true, 0},      //   not even with a single root move
        {minute, 10300, 10, 1, 20, 11946, 1700, true, 11946},  // 1700 left of 2000: deeper, stopped at the cap
        {minute, 11250, 40, 2, 20, 11946, 350, false, 0},      // winning: 1600, and 350 is not above half of it
        {minute, 11150, -40, 2, 20, 11946, 1250, true, 11946}, // losing: 2400, and 1250 is above half of it
        {minute, 11946, -900, 5, 20, 11946, 22054, false, 0},  // time left, but the cap has come
        {minute, 10300, 10, 4, 1, 11946, 1700, false, 0},      // a single root move after the fourth depth
        {minute, 10300, 10, 3, 1, 11946, 1700, true, 11946},   //   but not before
        {{.remaining = 5000, .increment = 5000}, 10050, 0, 1, 20, 13026, 150, true, 10396},  // the hard limit
        {{.remaining = 63, .increment = 10}, 10001, 0, 1, 20, 10002, 199, false, 0},         // at the reserve
        {{.remaining = 400}, 10001, 0, 1, 20, 10002, 199, false, 0},
        {{.clockNamed = true}, 10001, 0, 1, 20, 10000, 199, false, 0},  // named but empty: answered at once
        {{.remaining = 300000, .movesToGo = 40}, 10300, 0, 1, 20, 17475, 7200, true, 17475},  // the equal share
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.limits.remaining) + "+" + std::to_string(c.limits.increment) +
                                 " at " + std::to_string(c.now) + " depth " + std::to_string(c.depth);
        const TimePlan plan(c.limits, 10000);
        EXPECT_EQ(plan.stopTime(std::nullopt), c.firstStop) << what;
        const DepthClock clock = plan.afterDepth(c.now, c.score);
        EXPECT_EQ(clock.timeLeft, c.timeLeft) << what;
        EXPECT_EQ(plan.startAnotherDepth(clock, c.depth, c.rootMoves), c.another) << what;
        if (c.another) {
            EXPECT_EQ(plan.stopTime(clock), c.nextStop) << what;
        }
    }
    // A stop time never reads as the 0 of "no limit", even where the clock wraps through it.
    EXPECT_EQ(TimePlan({.remaining = 400}, -2).stopTime(std::nullopt), -1);
}

TEST(Engine, TheMonitorsStopQueryAnswersYesOnceItsStopTimeHasPassed) {
    Chg chg;
    chg.config = defaultGConfig();
    Ctx ctx = newContext(std::move(chg), wallClockNow(), 0, "");
    EngineCtxMon mon(ctx);
    const int32_t now = currMilli();
    EXPECT_FALSE(mon.ctxStopRequested());
    mon.limitStopQuery(static_cast<int32_t>(static_cast<uint32_t>(now) - 1000u));
    EXPECT_TRUE(mon.ctxStopRequested());
    mon.limitStopQuery(static_cast<int32_t>(static_cast<uint32_t>(now) + 3600000u));
    EXPECT_FALSE(mon.ctxStopRequested());
    mon.limitStopQuery(0);
    EXPECT_FALSE(mon.ctxStopRequested());
    ctx.stopFlag->store(true);
    EXPECT_TRUE(mon.ctxStopRequested());
}

// ---------------------------------------------------------------------------------------------
// Info lines

TEST(Engine, ScoresNearMateAreShownAsMovesToMate) {
    struct Case {
        int32_t score;
        const char* text;
    };
    const Case cases[] = {
        {19744, " score cp 19744"},  {19745, " score mate 128"},   {19999, " score mate 1"},
        {19998, " score mate 1"},    {19997, " score mate 2"},     {20000, " score mate 0"},
        {-19744, " score cp -19744"}, {-19745, " score mate -128"}, {-19999, " score mate -1"},
        {-19998, " score mate -1"},  {-19997, " score mate -2"},   {-20000, " score mate 0"},
        {0, " score cp 0"},          {INT32_MIN, " score mate 1073731824"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatScore(c.score), c.text) << c.score;
}

TEST(Engine, SpeedIsTheFlooredQuotientTimesAThousand) {
    struct Case {
        int64_t nodes;
        int32_t time;
        const char* text;
    };
    const Case cases[] = {{999, 1000, " nps 0"},     {12345, 1000, " nps 12000"},
                          {7, 3, " nps 2000"},        {12, -5, ""},
                          {5, 0, ""},                 {-5, 10, ""},
                          {3'000'000'000, 600'000, " nps 5000000"}, {9'000'000'000, 1, " nps 9000000000000"}};
    for (const Case& c : cases) EXPECT_EQ(speedText(c.nodes, c.time), c.text) << c.nodes << "/" << c.time;
}

TEST(Engine, InfoMessagesBecomeTheirLines) {
    EXPECT_EQ(infoLine(makeInfo(5, 1234, 56789, {makeMove(12, 28), makeMove(52, 36)}, 31)),
              "info score cp 31 depth 5 time 1234 nodes 56789 nps 46000 pv e2e4 e7e5");
    EXPECT_EQ(infoLine(makeInfo(2, 0, 10, {}, -5)), "info score cp -5 depth 2 time 0 nodes 10 pv");
    EXPECT_EQ(infoLine(makeInfoD(7)), "info depth 7");
    EXPECT_EQ(infoLine(makeInfoCM(makeMove(6, 21), 3)), "info currmove g1f3 currmovenumber 3");
    EXPECT_EQ(infoLine(makeInfoS("Albeta: search abort!")), "info string Albeta: search abort!");
    EXPECT_EQ(infoLine(makeInfo(1, 1, 1, {makePromoMove(Knight, 52, 60)}, 0)),
              "info score cp 0 depth 1 time 1 nodes 1 nps 1000 pv e7e8n");
    EXPECT_EQ(bestMoveLine("e7e8q"), "bestmove e7e8q");
    // A long analysis passes 2^31 nodes: neither the count nor the rate may wrap.
    EXPECT_EQ(infoLine(makeInfo(30, 500'000, 2'500'000'000, {}, 0)),
              "info score cp 0 depth 30 time 500000 nodes 2500000000 nps 5000000 pv");
}

TEST(Engine, InfoStringsAreOneLineAndQuotedInputIsCut) {
    EXPECT_EQ(infoStringLine("Src field empty in pos\n. . K\n. . .\nresulting pos:\n. k ."),
              "info string Src field empty in pos; . . K; . . .; resulting pos: . k .");
    EXPECT_EQ(infoStringLine("a\tb\rc\x7f"), "info string abc");
    EXPECT_EQ(quotedInput("8/8/8 w - - 0 1"), "8/8/8 w - - 0 1");
    const std::string longFen(1'000'000, 'p');
    EXPECT_EQ(quotedInput(longFen), std::string(maxQuotedInput, 'p') + "...");
    // A cut never splits a character: the two-byte e-acute straddling the limit goes whole.
    const std::string accented = std::string(maxQuotedInput - 1, 'x') + "\xc3\xa9" + "yz";
    EXPECT_EQ(quotedInput(accented), std::string(maxQuotedInput - 1, 'x') + "...");
}

// ---------------------------------------------------------------------------------------------
// Writers and identification

TEST(Engine, DoublesAreShownInTheirShortestStandardForm) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{50, "50.0"},        {-15, "-15.0"},     {162, "162.0"},       {0.5, "0.5"},
                          {0.125, "0.125"},    {0.05, "5.0e-2"},   {1e7, "1.0e7"},       {0.00125, "1.25e-3"},
                          {0.1, "0.1"},        {0, "0.0"},         {1234567.5, "1234567.5"}, {12345678, "1.2345678e7"},
                          {9999999, "9999999.0"}, {-0.3, "-0.3"}};
    for (const Case& c : cases) EXPECT_EQ(showDouble(c.v), c.text) << c.v;
}

TEST(Engine, IdNameShowsTheParameterFileWithoutControlCharacters) {
    EXPECT_EQ(idNameLine(""), "id name Brevitor 0.61 last ");
    EXPECT_EQ(idNameLine("p.txt"), "id name Brevitor 0.61 last p.txt");
    EXPECT_EQ(idNameLine("p\nuciok\r\x7f\t.txt"), "id name Brevitor 0.61 last puciok.txt");
}

TEST(Engine, OutputWriterWritesFlushesAndThenLogsEachLine) {
    LineQueue gui;
    auto log = std::make_shared<LineQueue>();
    std::ostringstream out;
    gui.put("uciok");
    gui.put("");
    gui.put("info string resulting pos:\n. . K\r\n. k .");  // a dump never reaches the interface as lines
    gui.close();
    guiWriter(gui, out, log);
    EXPECT_EQ(out.str(), "uciok\n\ninfo string resulting pos: . . K; . k .\n");
    log->close();
    std::vector<std::string> lines;
    while (auto l = log->take()) lines.push_back(*l);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" [Output]: uciok"), std::string::npos);
    EXPECT_TRUE(lines[1].ends_with(" [Output]: ")) << lines[1];
}

TEST(Engine, AFailingLogFileEndsTheLoggerWithOneWholeLineToTheInterface) {
    std::ifstream probe("/dev/full");
    if (!probe) GTEST_SKIP() << "no /dev/full here";
    Chg chg;
    chg.config = defaultGConfig();
    Ctx ctx = newContext(std::move(chg), wallClockNow(), 0, "");
    std::thread logger = startLogger("/dev/full", ctx);
    logger.join();
    ctx.guiChan->close();
    const auto line = ctx.guiChan->take();
    ASSERT_TRUE(line.has_value());
    // Standard output carries only protocol lines: the failure is an "info string" too.
    EXPECT_EQ(*line, "info string Fatal: logger exception: writing the log file failed");
    ctxLog("Info", "no longer queued", ctx);
    EXPECT_EQ(ctx.logChan->size(), 0u);
}

TEST(Engine, LoggerRefusesALogFileItCannotOpen) {
    Chg chg;
    chg.config = defaultGConfig();
    Ctx ctx = newContext(std::move(chg), wallClockNow(), 0, "");
    EXPECT_THROW(startLogger("/nonexistent-dir/x.log", ctx), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// Moves from the interface

TEST(Engine, LegalMovesCountLikeTheRulesOfChess) {
    // Published leaf counts; they include en passant, castling and every promotion piece.
    struct Case {
        const char* fen;
        int depth;
        int64_t leaves;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1", 3, 62379},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        EXPECT_EQ(perft(p, fenEnPassantTarget(p, c.fen), c.depth), c.leaves) << c.fen;
    }
}

TEST(Engine, FenEnPassantFieldCountsOnlyForAPossibleCapture) {
    struct Case {
        const char* fen;
        int target;
    };
    const Case cases[] = {
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0", 43},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0", 19},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq d6 0", -1},  // no pawn passed d6
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d3 0", -1},  // wrong rank for White
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(fenEnPassantTarget(positionOf(c.fen), c.fen), c.target) << c.fen;
}

TEST(Engine, PositionCommandMakesEnPassantAndUnderPromotionCorrectly) {
    const MyState prev = startState();
    // e5xd6 en passant: the d5 pawn leaves the board.
    const auto ep = positionState(startSpec(), uciMoves({"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}), prev);
    const MyState& s1 = builtState(ep);
    EXPECT_EQ(contentAt(s1, "d6"), Busy(White, Pawn));
    EXPECT_EQ(contentAt(s1, "d5"), Empty);
    EXPECT_EQ(s1.posStack.size(), 6u);
    EXPECT_EQ(s1.mstats.nodes, 5);
    EXPECT_TRUE(currentPos(s1).realMove);
    // An en-passant square given by the FEN.
    const auto fenEp = positionState(fenSpec("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0"),
                                     uciMoves({"e4d3"}), prev);
    EXPECT_EQ(contentAt(builtState(fenEp), "d4"), Empty);
    EXPECT_EQ(contentAt(builtState(fenEp), "d3"), Busy(Black, Pawn));
    // Under-promotion makes the piece named.
    const auto promo = positionState(fenSpec("8/P6k/8/8/8/8/8/K7 w - - 0"), uciMoves({"a7a8n"}), prev);
    EXPECT_EQ(contentAt(builtState(promo), "a8"), Busy(White, Knight));
    const auto capPromo = positionState(fenSpec("1r5k/P7/8/8/8/8/8/K7 w - - 0"), uciMoves({"a7b8r"}), prev);
    EXPECT_EQ(contentAt(builtState(capPromo), "b8"), Busy(White, Rook));
    // Castling given as the king's two-file step moves the rook too.
    const auto castle = positionState(fenSpec("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0"), uciMoves({"e1g1", "e8c8"}), prev);
    EXPECT_EQ(contentAt(builtState(castle), "f1"), Busy(White, Rook));
    EXPECT_EQ(contentAt(builtState(castle), "d8"), Busy(Black, Rook));
    EXPECT_EQ(contentAt(builtState(castle), "a8"), Empty);
}

TEST(Engine, PositionCommandRefusesWhatIsNotChess) {
    const MyState prev = startState();
    struct Case {
        const char* fen;  // nullptr: the start position
        std::vector<Move> moves;
        const char* reasonPart;
    };
    const std::vector<Case> cases = {
        {nullptr, uciMoves({"e2e5"}), "illegal move e2e5 (move 1"},
        {nullptr, uciMoves({"e2e4", "e7e5", "e1g1"}), "illegal move e1g1 (move 3"},
        {nullptr, uciMoves({"e2e4", "d7d5", "e4e5", "f7f5", "e5d6"}), "illegal move e5d6 (move 5"},  // ep too late
        {"8/P6k/8/8/8/8/8/K7 w - - 0", uciMoves({"a7a8"}), "illegal move a7a8 (move 1"},  // no piece named
        {"4k3/8/8/8/8/8/8/4K2r w - - 0", uciMoves({"e1f1"}), "illegal move e1f1"},        // into check
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0", uciMoves({"e1g1"}), "illegal move e1g1"},      // no right
        {"4k3/8/8/8/8/8/8/4K2R w K - 0", uciMoves({"e2e4"}), "illegal move e2e4"},         // empty origin
        {"8/8/8/8/8/8/8/8 w - - 0", {}, "FEN"},
        {"4k2R/8/8/8/8/8/8/4K3 w - - 0", {}, "FEN"},  // Black, not to move, is in check
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", {}, "FEN"},
    };
    for (const Case& c : cases) {
        const PositionSpec spec = c.fen ? fenSpec(c.fen) : startSpec();
        const auto r = positionState(spec, c.moves, prev);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.reasonPart;
        EXPECT_NE(std::get<std::string>(r).find(c.reasonPart), std::string::npos) << std::get<std::string>(r);
    }
}

TEST(Engine, PositionCommandKeepsTheTablesAndStartsAFreshHistory) {
    MyState prev = startState();
    (*prev.history)[5] = 77;
    const auto built = positionState(startSpec(), {}, prev);
    const MyState& s = builtState(built);
    EXPECT_EQ(s.posStack.size(), 1u);
    EXPECT_EQ(s.mstats.nodes, 0);
    EXPECT_EQ(s.ttable.ttMem, prev.ttable.ttMem);
    EXPECT_NE(s.history, prev.history);
    EXPECT_EQ((*s.history)[5], 0);
    EXPECT_EQ(s.evalState, prev.evalState);
}

TEST(Engine, SideToMoveFollowsTheFenAndTheNumberOfMoves) {
    EXPECT_EQ(specColor(startSpec()), White);
    EXPECT_EQ(specColor(fenSpec("8/8/8/8/8/8/8/8 w - - 0")), White);
    EXPECT_EQ(specColor(fenSpec("8/8/8/8/8/8/8/8 b - - 0")), Black);
    EXPECT_EQ(specColor(fenSpec("8/8/8/8/8/8/8/8 W - - 0")), Black);
    EXPECT_EQ(specColor(fenSpec("8/8/8/8/8/8/8/8")), Black);
}

TEST(Engine, GoReadsOnlyTheClockOfTheEnginesSide) {
    using K = GoOption::Kind;
    const std::vector<GoOption> all{goOpt(K::Time, 60000, White), goOpt(K::Time, 50000, Black),
                                    goOpt(K::TInc, 1000, White), goOpt(K::TInc, 500, Black), goOpt(K::MovesToGo, 30)};
    EXPECT_EQ(goTimeParams(all, Black), std::make_tuple(50000, 500, 30));
    EXPECT_EQ(goTimeParams({goOpt(K::Time, 50000, Black), goOpt(K::MovesToGo, 30)}, White), std::make_tuple(0, 0, 0));
    EXPECT_EQ(goTimeParams({goOpt(K::TInc, 2000, White)}, White), std::make_tuple(0, 2000, 0));
    EXPECT_EQ(goTimeParams({goOpt(K::Time, 8000, White), goOpt(K::MovesToGo, 5), goOpt(K::Depth, 9)}, White),
              std::make_tuple(8000, 0, 5));
    EXPECT_EQ(goTimeParams({goOpt(K::Time, 0, White), goOpt(K::TInc, 0, White), goOpt(K::MovesToGo, 10)}, White),
              std::make_tuple(0, 0, 0));
    EXPECT_EQ(goTimeParams({goOpt(K::Time, 100, White), goOpt(K::Time, 300, White)}, White), std::make_tuple(100, 0, 0));
}

TEST(Engine, AnswerLineAlwaysNamesALegalMoveWhenThereIsOne) {
    Chg chg;
    chg.config = defaultGConfig();
    Ctx ctx = newContext(std::move(chg), wallClockNow(), 0, "");
    const MyPos start = positionOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0");
    const std::vector<Move> good{setMoveTactical(makeMove(12, 28)), makeMove(52, 36)};
    EXPECT_EQ(answerLine(good, start, ctx), good);
    const std::vector<Move> none = answerLine({}, start, ctx);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(legalMoveFor(start, -1, none[0]).has_value());
    const std::vector<Move> bad = answerLine({makeMove(12, 36)}, start, ctx);  // e2e5
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_TRUE(legalMoveFor(start, -1, bad[0]).has_value());
    const MyPos mated = positionOf("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0");
    EXPECT_TRUE(answerLine({}, mated, ctx).empty());
    // In check from a pawn that has just made its double step, and only the capture en passant saves.
    const MyPos onlyEp = positionOf("7k/8/4p3/1PPp4/1PKP4/1PPP4/8/8 w - d6 0");
    const std::vector<Move> ep = answerLine({}, onlyEp, ctx, 43);
    ASSERT_EQ(ep.size(), 1u);
    EXPECT_EQ(showMove(ep[0]), "c5d6");
}

TEST(Engine, ShownLinesEndBeforeTheirFirstIllegalMove) {
    struct Case {
        const char* fen;
        std::vector<Move> line;
        size_t kept;
    };
    const std::vector<Case> cases{
        // A mate line that ends with the king stepping onto the rook's file.
        {"4k3/8/4K3/8/8/8/8/7R b - - 0", uciMoves({"e8d8", "h1c1", "d8c7"}), 2},
        {"4k3/8/4K3/8/8/8/8/7R b - - 0", uciMoves({"e8d8", "h1c1"}), 2},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", uciMoves({"e2e4", "e7e5", "g1f3", "b8c6"}), 4},
        // The second move is White's again; nothing after it counts either.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", uciMoves({"e2e4", "d2d4", "e7e5"}), 1},
        // The first move is the answer's business and stays; nothing after it can be checked.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", uciMoves({"e2e5", "e7e5"}), 1},
        // Castling and a promotion on the way are followed like any other move.
        {"4k3/1P6/8/8/8/8/8/4K2R w K - 0", uciMoves({"e1g1", "e8d7", "b7b8q", "d7e6", "b8e8"}), 5},
        {"4k3/1P6/8/8/8/8/8/4K2R w K - 0", uciMoves({"e1g1", "e8d7", "b7b8q", "d7c7"}), 3},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", {}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Move> shown = legalLinePrefix(c.line, positionOf(c.fen), -1);
        EXPECT_EQ(shown, std::vector<Move>(c.line.begin(), c.line.begin() + static_cast<std::ptrdiff_t>(c.kept)))
            << c.fen << ":" << showMoveList(c.line, "");
    }
}

TEST(Engine, AFirstDepthPastItsStopTimeAnswersALegalMoveWithoutAFailureLine) {
    // A move whose allotment was spent before its first depth began: the first depth stops at its first
    // root move, and the answer is the first legal move, not a failure and not a search to the end.
    const std::string fen = "r1r1n2b/2Q3Bk/1pp1N3/1PPB1ppp/Nq5P/p7/P1nR1p2/2Kb1R2 w - - 7 106";
    Chg chg;
    chg.engState = builtState(positionState(fenSpec(fen), {}, startState()));
    chg.srchStrtMs = static_cast<int32_t>(static_cast<uint32_t>(currMilli()) - 100000u);
    const MyPos root = currentPos(chg.engState);
    const SearchRun run = runSearch(std::move(chg), SearchLimits{.remaining = 63, .increment = 10});
    ASSERT_FALSE(run.out.empty());
    ASSERT_EQ(run.out.back().rfind("bestmove ", 0), 0u) << run.out.back();
    EXPECT_TRUE(legalMoveFor(root, -1, mv(run.out.back().substr(9))));
    EXPECT_EQ(std::count_if(run.out.begin(), run.out.end(),
                            [](const std::string& l) { return l.rfind("bestmove", 0) == 0; }),
              1);
    EXPECT_FALSE(anyLineHas(run.out, "terminated by exception"));
    EXPECT_FALSE(anyLineHas(run.out, "info score"));  // no depth completed
    EXPECT_FALSE(run.working);
    EXPECT_TRUE(anyLineHas(run.log, "answering the first legal move"));
}

TEST(Engine, AFailedSearchIsReportedAndLeavesTheEngineIdle) {
    Chg chg;
    chg.engState = startState();
    chg.engState.posStack.clear();  // the search cannot run without a position: it fails at once
    const SearchRun run = runSearch(std::move(chg), SearchLimits{.maxDepth = 3});
    const std::vector<std::string>& out = run.out;
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 3].rfind("info string searchTheTree terminated by exception: ", 0), 0u)
        << out[out.size() - 3];
    EXPECT_EQ(out[out.size() - 2], "info string empty pv");
    EXPECT_EQ(out.back(), "bestmove 0000");
    EXPECT_FALSE(run.working);
    EXPECT_TRUE(anyLineHas(run.log, "[Error]: searchTheTree terminated by exception: "));
}

// ---------------------------------------------------------------------------------------------
// Lines through the command loop

namespace {

// The command loop run over the given input lines on a fresh engine at the start position; what it
// sent to the interface. No search is started by these lines.
std::vector<std::string> runLines(const std::vector<std::string>& lines, Driver& d) {
    Chg chg;
    chg.config = defaultGConfig();
    chg.engState = startState();
    d.ctx = newContext(std::move(chg), wallClockNow(), 0, "");
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    std::istringstream in(text);
    d.in = &in;
    uciReader(d);
    d.ctx.guiChan->close();
    std::vector<std::string> out;
    while (auto l = d.ctx.guiChan->take()) out.push_back(*l);
    return out;
}

}  // namespace

TEST(Engine, TextInPlaceOfTheMoveListRefusesThePositionLineAndThePreviousPositionStays) {
    const std::string fen = "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    struct Case {
        std::string line;
        int column;  // where the parse error lies
    };
    const std::vector<Case> cases = {
        {"position startpos e2e4", 19},
        {"position startpos move e2e4", 19},
        {"position startpos Moves e2e4", 19},
        {"positionstartpos e2e4", 18},
        {fen + " 7 moves e2e4", 71},
        {fen + " Moves e2e4", 71},
        {fen + ".5 moves e2e4", 70},
        {fen + "x moves e2e4", 70},
    };
    const MyPos afterE2e4 = builtState(positionState(startSpec(), uciMoves({"e2e4"}), startState())).posStack.back();
    for (const Case& c : cases) {
        Driver d;
        const auto out = runLines({"position startpos moves e2e4", c.line}, d);
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].rfind("info string position refused, (line 1, column " + std::to_string(c.column) +
                                   "): unexpected ",
                               0),
                  0u)
            << out[0];
        EXPECT_TRUE(out[0].ends_with(" or end of input; the previous position stays")) << out[0];
        const Chg after = readChg(d.ctx);
        EXPECT_EQ(after.engState.posStack.size(), 2u) << c.line;
        EXPECT_EQ(currentPos(after.engState).zobkey, afterE2e4.zobkey) << c.line;
        EXPECT_EQ(after.forColor, Black) << c.line;
    }
    // The same positions written as they should be, trailing blanks included, are taken without a word.
    Driver d;
    const auto out = runLines({"position startpos moves e2e4 \t", fen + " \t"}, d);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(readChg(d.ctx).engState.posStack.size(), 1u);
    EXPECT_EQ(readChg(d.ctx).forColor, White);
}

namespace {

// A stream buffer without a buffer of its own that keeps each piece of text it is handed, as the file
// system gets each write of an unbuffered log file.
class WriteRecorder : public std::streambuf {
public:
    std::vector<std::string> writes;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        writes.emplace_back(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) writes.emplace_back(1, traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
};

}  // namespace

TEST(Engine, LogWriterHandsEachLineWithItsLineEndOverInOneWrite) {
    // Another engine appending to the same log file can only come between two writes.
    const std::vector<std::string> lines{"12 [Info]: Logger started", "", std::string(100000, 'x')};
    LineQueue q;
    for (const std::string& l : lines) q.put(l);
    q.close();
    WriteRecorder recorder;
    std::ostream file(&recorder);
    logWriter(q, file);
    ASSERT_EQ(recorder.writes.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(recorder.writes[i], lines[i] + "\n") << i;
}
