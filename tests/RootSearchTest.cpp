#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Eval/Eval.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Search/GameNode.h"
#include "Search/History.h"
#include "Search/Reductions.h"
#include "Search/Root.h"
#include "Search/SearchNode.h"
#include "Search/SearchTypes.h"
#include "Struct/StructExtras.h"

#include "ScriptNode.h"
#include "TestSupport.h"

static_assert(SearchNode<ScriptNode>);
static_assert(RootNode<ScriptNode>);

namespace {

// A root with three moves a2a3, b2b3, c2c3 whose children score (for the opponent) 10, -30, 20:
// from the root b2b3 is best with 30.
struct ThreeMoves {
    ScriptNode n;
    Move a, b, c;
    ThreeMoves() {
        a = n.edge(0, "a2a3", n.add(10));
        b = n.edge(0, "b2b3", n.add(-30));
        c = n.edge(0, "c2c3", n.add(20));
    }
};

ABC request(int32_t depth) {
    ABC abc;
    abc.maxdepth = depth;
    abc.window = 16;
    abc.best = true;
    return abc;
}

}  // namespace

TEST(RootSearch, DepthOneScoresEveryMove) {
    ThreeMoves s;
    const SearchResult r = alphaBeta(s.n, request(1));
    EXPECT_FALSE(r.aborted);
    // c2c3's null-window probe fails low at exactly the best score, and at depth 1 that enters the
    // list as a candidate too: the tie goes to the entry put in front.
    EXPECT_EQ(r.score, 30);
    EXPECT_EQ(r.pv, std::vector<Move>{s.c});
    EXPECT_EQ(r.rootMoves, (std::vector<Move>{s.c, s.b, s.a}));
    EXPECT_EQ(s.n.plays, (std::vector<std::string>{"a2a3", "b2b3", "c2c3"}));
    EXPECT_EQ(s.n.stack.size(), 1u);
    EXPECT_EQ(s.n.countText("Search statistics after draft 1:"), 1);
}

TEST(RootSearch, DepthTwoPlaysTheBestMove) {
    ThreeMoves s;
    const SearchResult r = alphaBeta(s.n, request(2));
    EXPECT_EQ(r.score, 30);
    EXPECT_EQ(r.pv, std::vector<Move>{s.b});
    EXPECT_EQ(r.rootMoves.front(), s.b);
    EXPECT_EQ(r.rootMoves.size(), 3u);
    EXPECT_EQ(s.n.countText("Failed low at root!"), 0);
}

TEST(RootSearch, TriesThePreviousBestMoveFirstThenTheGivenOrder) {
    ThreeMoves s;
    ABC abc = request(1);
    abc.rootmvs = {s.a, s.b, s.c};
    abc.lastpv = {s.c};
    alphaBeta(s.n, abc);
    EXPECT_EQ(s.n.plays, (std::vector<std::string>{"c2c3", "a2a3", "b2b3"}));

    ThreeMoves u;
    abc.rootmvs = {u.a, u.b};
    alphaBeta(u.n, abc);
    EXPECT_EQ(u.n.plays, (std::vector<std::string>{"c2c3", "a2a3", "b2b3"}));
}

TEST(RootSearch, FirstChildFollowsTheRestOfThePreviousLine) {
    ScriptNode n;
    const int child = n.add(0);
    const Move root = n.edge(0, "e2e4", child);
    n.edge(child, "a7a6", n.add(5));
    const Move reply = n.edge(child, "h7h6", n.add(5));
    ABC abc = request(2);
    abc.lastpv = {root, reply};
    alphaBeta(n, abc);
    ASSERT_GE(n.plays.size(), 2u);
    EXPECT_EQ(n.plays[0], "e2e4");
    EXPECT_EQ(n.plays[1], "h7h6");
}

TEST(RootSearch, AspirationFailureIsSearchedAgainWithTheFullWindow) {
    struct Case {
        int32_t lastscore;
        int searches;
    };
    // Best score 30 (tried first), window 16: (14, 46) and (-1, 31) hold it; (-2, 30) and (30, 62) have
    // it on a bound, which counts as outside.
    for (const Case c : {Case{30, 1}, Case{15, 1}, Case{14, 2}, Case{46, 2}, Case{100, 2}}) {
        ThreeMoves s;
        ABC abc = request(2);
        abc.lastscore = c.lastscore;
        abc.lastpv = {s.b};
        const SearchResult r = alphaBeta(s.n, abc);
        EXPECT_EQ(s.n.countText("Search statistics after draft 2:"), c.searches) << c.lastscore;
        EXPECT_EQ(r.score, 30) << c.lastscore;
        EXPECT_EQ(r.pv.front(), s.b);
        // The aspiration search never reports its fail low.
        EXPECT_EQ(s.n.countText("Failed low at root!"), 0);
    }
}

TEST(RootSearch, FailHighKeepsTheSearchedOrderWithTheCutMoveFirst) {
    ThreeMoves s;
    PVState st = newPVState(true, 0);
    const RootResult r = pvRootSearch(s.n, st, -100, 20, 2, {}, {}, true);
    // The cut line is stored with beta's score.
    EXPECT_EQ(r.score, 20);
    EXPECT_EQ(r.line, std::vector<Move>{s.b});
    EXPECT_EQ(r.rootMoves, (std::vector<Move>{s.b, s.a, s.c}));
    // The cut ends the loop: c2c3 is never tried.
    EXPECT_EQ(s.n.plays, (std::vector<std::string>{"a2a3", "b2b3"}));
}

TEST(RootSearch, ReportsTheShortFirstLineTheNewBestLineAndTheCappedCut) {
    ThreeMoves s;
    PVState st = newPVState(true, 0);
    pvRootSearch(s.n, st, -100, 20, 2, {}, {}, true);
    std::vector<std::string> info;
    std::vector<int32_t> bestScores;
    for (const SearchMsg& m : s.n.msgs) {
        if (m.kind == SearchMsg::InfoStr) info.push_back(m.text);
        if (m.kind == SearchMsg::BestMv) bestScores.push_back(m.score);
    }
    // a2a3's child (depth 1, no moves) is shorter than its depth; b2b3 scores 30 >= beta 20 and is
    // kept with beta's score and both origins. Its report is the one after the loop.
    EXPECT_EQ(info, (std::vector<std::string>{
                        "Short - cpl 11 : d = 1, path = Path {pathScore = -10, pathDepth = 0, pathMoves = Seq {unseq = "
                        "[]}, pathOrig = \"static: 10\"}",
                        "pvRootSearch: cursc = Path {pathScore = 20, pathDepth = 1, pathMoves = Seq {unseq = [b2b3]}, "
                        "pathOrig = \"(static: -30) <+> (Beta)\"}, a = -100"}));
    EXPECT_EQ(bestScores, (std::vector<int32_t>{-10, 20}));
    EXPECT_TRUE(st.short_);
}

TEST(RootSearch, FirstMoveBelowAlphaFailsLow) {
    ThreeMoves s;
    PVState st = newPVState(true, 0);
    const RootResult r = pvRootSearch(s.n, st, 0, 100, 2, {}, {}, false);
    EXPECT_EQ(r.score, 0);
    EXPECT_TRUE(r.line.empty());
    EXPECT_EQ(r.rootMoves, (std::vector<Move>{s.a, s.b, s.c}));
    EXPECT_EQ(s.n.countText("Failed low at root!"), 1);
    EXPECT_EQ(s.n.plays, std::vector<std::string>{"a2a3"});
}

TEST(RootSearch, RootWithoutLegalMovesIsStalemateOrMateAndNoFailLow) {
    // No move at all (a mate or stalemate on the board), or only moves that prove illegal.
    for (const bool anyMoves : {false, true})
        for (const bool check : {false, true}) {
            SCOPED_TRACE(std::string(anyMoves ? "illegal moves" : "no moves") + (check ? ", in check" : ""));
            ScriptNode n;
            n.at(0).inCheck = check;
            if (anyMoves)
                for (const char* m : {"a2a3", "b2b3"}) {
                    const Move w = n.edge(0, m, n.add(0));
                    n.at(0).outcome[w.w] = MoveOutcome::final(20000);
                }
            const SearchResult r = alphaBeta(n, request(2));
            EXPECT_EQ(r.score, check ? -20000 : 0);
            EXPECT_TRUE(r.pv.empty());
            EXPECT_TRUE(r.rootMoves.empty());
            for (const SearchMsg& m : n.msgs) EXPECT_NE(m.text, "Failed low at root!");
        }
}

TEST(RootSearch, AnIllegalMoveIsNeverPlayedNorShownWhenEveryLegalMoveIsMatedAtOnce) {
    // a2a3 is illegal (-20000); b2b3 is legal and mated at once (-20000 too). At depth 1 the illegal
    // move would lead the tied candidates, at depth 2 it would be the best line the legal one fails
    // low against.
    struct Case {
        int32_t depth;
        bool illegalFirst;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        ScriptNode n;
        const auto addIllegal = [&] {
            const Move illegal = n.edge(0, "a2a3", n.add(0));
            n.at(0).outcome[illegal.w] = MoveOutcome::final(20000);
        };
        if (c.illegalFirst) addIllegal();
        const Move legal = n.edge(0, "b2b3", n.add(20000));
        if (!c.illegalFirst) addIllegal();
        const SearchResult r = alphaBeta(n, request(c.depth));
        ASSERT_FALSE(r.pv.empty());
        EXPECT_EQ(r.pv.front(), legal);
        for (const SearchMsg& m : n.msgs) {
            if (m.kind == SearchMsg::BestMv) {
                EXPECT_EQ(m.line.front(), legal);
            }
        }
    }
}

TEST(RootSearch, StopRequestGivesTheIterationUpBeforeAnyMove) {
    ThreeMoves s;
    s.n.stopAfterPlays = 0;
    ABC abc = request(1);
    abc.lastscore = 12;
    abc.lastpv = {s.c};
    const SearchResult r = alphaBeta(s.n, abc);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.score, 12);
    EXPECT_EQ(r.pv, std::vector<Move>{s.c});
    EXPECT_TRUE(r.rootMoves.empty());
    EXPECT_TRUE(r.partialPv.empty());
    EXPECT_TRUE(s.n.plays.empty());
    EXPECT_EQ(s.n.countText("Albeta: search abort!"), 1);
    // A given-up aspiration search is not repeated.
    EXPECT_EQ(s.n.countText("Search statistics after draft 1:"), 1);
}

TEST(RootSearch, StopAfterSomeMovesOffersTheBestCompletedLine) {
    ThreeMoves s;
    s.n.stopAfterPlays = 2;  // a2a3 and b2b3 are searched, the stop comes before c2c3
    const SearchResult r = alphaBeta(s.n, request(1));
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.score, 0);
    EXPECT_TRUE(r.pv.empty());
    EXPECT_EQ(r.partialPv, std::vector<Move>{s.b});
    EXPECT_EQ(r.partialScore, 30);
}

TEST(RootSearch, ClockIsReadOnlyAfterTheFirstIterationWithALimit) {
    struct Case {
        int32_t depth, stoptime;
        bool aborted;
    };
    for (const Case c : {Case{1, 50, false}, Case{2, 0, false}, Case{2, 50, true}, Case{2, 500, false}}) {
        ThreeMoves s;
        s.n.clock = 100;
        ABC abc = request(c.depth);
        abc.stoptime = c.stoptime;
        const SearchResult r = alphaBeta(s.n, abc);
        EXPECT_EQ(r.aborted, c.aborted) << c.depth << " " << c.stoptime;
        EXPECT_EQ(s.n.clockReads > 0, c.depth > 1 && c.stoptime != 0);
        if (c.aborted) {
            EXPECT_TRUE(s.n.plays.empty());
        }
    }
}

TEST(RootSearch, DeepIterationsAnnounceEachRootMove) {
    ThreeMoves s;
    alphaBeta(s.n, request(7));
    std::vector<int32_t> numbers;
    for (const SearchMsg& m : s.n.msgs)
        if (m.kind == SearchMsg::CurrMv) numbers.push_back(m.number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
    int bestAfterLoop = 0;
    for (const SearchMsg& m : s.n.msgs)
        if (m.kind == SearchMsg::BestMv && m.depth == 7) ++bestAfterLoop;
    EXPECT_EQ(bestAfterLoop, 1);  // only the new best line inside the loop, none after it
}

TEST(RootSearch, ReducedDepthOfLateRootMoves) {
    const Move quiet = mv("b1c3");
    const int32_t r10 = reductionTableB[static_cast<std::size_t>(reductionIndex(5, 10))];
    EXPECT_EQ(rootReducedDepth(5, 10, false, quiet, 0), std::max(0, 5 - r10));
    EXPECT_EQ(rootReducedDepth(5, 10, true, quiet, 0), 5);
    EXPECT_EQ(rootReducedDepth(5, 10, false, setMoveTactical(quiet), 0), 5);
    EXPECT_EQ(rootReducedDepth(5, 10, false, quiet, 1), 5);
    EXPECT_EQ(rootReducedDepth(1, 40, false, quiet, 0), 1);
    EXPECT_EQ(rootReducedDepth(20, 100, false, quiet, 0),
              20 - reductionTableB[static_cast<std::size_t>(reductionIndex(15, 63))]);
}

// ---------------------------------------------------------------------------------------------
// Real positions.

namespace {


// Iterative deepening as the runner does it, from depth 1 to depth.
SearchResult deepen(MyState& s, int32_t depth) {
    SilentCtx ctx;
    GameNode node(s, ctx);
    SearchResult r;
    for (int32_t d = 1; d <= depth; ++d) {
        ABC abc = request(d);
        abc.lastpv = r.pv;
        abc.rootmvs = r.rootMoves;
        if (d > 1) abc.lastscore = r.score;
        r = alphaBeta(node, abc);
    }
    return r;
}

}  // namespace

TEST(RootSearch, FindsTheForcedWin) {
    struct Case {
        const char* fen;
        const char* move;
        int32_t depth;
        bool mate;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 2, true},       // back-rank mate
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", 3, true},       // the same for Black
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1h8", 3, true},           // rook mate on the edge
        {"4k3/8/8/8/3q4/8/8/3RK3 w - - 0 1", "d1d4", 2, false},       // an undefended queen
        {"4k3/8/8/2n5/8/8/1Q3R2/4K3 b - - 0 1", "c5d3", 3, false},    // knight fork of king and queen
    };
    for (const Case& c : cases) {
        MyState s = stateOf(c.fen);
        const SearchResult r = deepen(s, c.depth);
        ASSERT_FALSE(r.pv.empty()) << c.fen;
        EXPECT_EQ(showMove(r.pv.front()), c.move) << c.fen;
        EXPECT_EQ(isMateScore(r.score), c.mate) << c.fen << " " << r.score;
        EXPECT_EQ(s.posStack.size(), 1u);
    }
}

TEST(RootSearch, DepthOneReturnsALegalMove) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",  // in check: only the capture or a king move
                            "1qr1k2r/1p2bp2/pBn1p3/P2pPbpp/5P2/2P1QBPP/1P1N3R/R4K2 b k - 0 1"}) {
        MyState s = stateOf(fen);
        const SearchResult r = deepen(s, 1);
        ASSERT_FALSE(r.pv.empty()) << fen;
        const MoveOutcome out = playMoveWorker(s, false, r.pv.front(), true);
        EXPECT_FALSE(out.kind == MoveOutcome::Final && out.value == 20000) << fen << " " << showMove(r.pv.front());
        EXPECT_GT(s.mstats.nodes, 0);
    }
}

TEST(RootSearch, SameSearchTwiceGivesTheSameLineAndNodeCount) {
    const char* fen = "1k1r4/1br2p2/3p1p2/pp2pPb1/2q1P2p/P1PQNB1P/1P4P1/1K1RR3 b - - 0 1";
    MyState s1 = stateOf(fen);
    MyState s2 = stateOf(fen);
    const SearchResult r1 = deepen(s1, 4);
    const SearchResult r2 = deepen(s2, 4);
    EXPECT_EQ(r1.pv, r2.pv);
    EXPECT_EQ(r1.score, r2.score);
    EXPECT_EQ(s1.mstats.nodes, s2.mstats.nodes);
}
