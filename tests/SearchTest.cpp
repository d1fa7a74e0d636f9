/*
 * Tests the search and its records: Path arithmetic, origins and text, mate scores, shared move
 * sequences, killers, root-list insertion, reduction tables and history counters. It then runs the
 * inner search and quiescence on ScriptNode trees, whose trace of questions shows the order of
 * move-list requests, plays and re-searches as well as the returned line. Scores in the scripted
 * trees are chosen so each pruning, extension and re-search rule lands exactly on its boundary.
 * Last come GameNode searches on real positions, which check mates, stalemates, determinism and
 * that the position stack is restored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Eval/Eval.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Search/Albeta.h"
#include "Search/GameNode.h"
#include "Search/History.h"
#include "Search/Path.h"
#include "Search/PathExtras.h"
#include "Search/Reductions.h"
#include "Search/SearchNode.h"
#include "Search/SearchTypes.h"
#include "Struct/Scores.h"
#include "Struct/StructExtras.h"

#include "ScriptNode.h"
#include "TestSupport.h"

// The search templates require these concepts; the asserts make a mismatch in ScriptNode's member
// signatures fail at compile time rather than inside a test.
static_assert(SearchNode<ScriptNode>);
static_assert(RootNode<ScriptNode>);

namespace {

// Builds a Path from a score, depth, move list and a plain origin label; the label later appears
// in origText, which is how tests see which bound or leaf a result came from.
Path line(int32_t score, int32_t depth, std::vector<Move> moves, const char* orig) {
    return Path{score, depth, Seq(moves), Orig::label(orig)};
}


// Runs the inner search at the current position as the principal-variation root of an iteration.
template <SearchNode N>
Path searchFromRoot(N& node, PVState& st, int32_t d, int32_t alpha = fullWindowLower, int32_t beta = fullWindowUpper,
                    const std::vector<Move>& pv = {}) {
    // The clock test below shows the search reads draft: with a stop time set, the clock is polled
    // only when draft is above one.
    st.draft = d;
    // The labels "Alpha" and "Beta" surface in the returned path's origin, e.g. "(Alpha) <+>
    // (Alpha)" when nothing beat alpha.
    const Path a = line(alpha, 0, {}, "Alpha");
    const Path b = line(beta, 0, {}, "Beta");
    return pvInnerSearch(node, st, ParentState{PVNode, true, noKiller}, a, b, d, moveSpanOf(pv), 0);
}

// Maps a path's moves to the names given with ScriptNode::edge, so expected lines can be written
// as move strings.
std::vector<std::string> names(ScriptNode& n, const Path& p) {
    std::vector<std::string> r;
    for (Move m : p.pathMoves.toVector()) r.push_back(n.name(m));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Real positions.


}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines

TEST(Path, ComparesByScoreAlone) {
    // Equality and ordering look only at the score. On a tie pathMax returns its second argument
    // (depth 2) and pathMin its first (depth 1).
    const Path a = line(35, 1, {mv("e2e4")}, "a");
    const Path b = line(35, 2, {mv("d2d4")}, "b");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(pathMax(a, b).pathDepth, 2);
    EXPECT_EQ(pathMin(a, b).pathDepth, 1);
    EXPECT_TRUE(line(3, 0, {}, "x") < line(4, 0, {}, "y"));
}

// Addition sums the scores and keeps the moves and depth of the deeper operand, taking the left
// one when the depths are equal. Subtraction of paths records its origin with " + " just as
// addition does.
TEST(Path, SumKeepsTheDeeperLine) {
    const Path a = line(10, 3, {mv("e2e4")}, "a");
    const Path b3 = line(5, 3, {mv("d2d4")}, "b");
    const Path b4 = line(5, 4, {mv("d2d4")}, "b");
    EXPECT_EQ((a + b3).pathScore, 15);
    EXPECT_EQ((a + b3).pathMoves.front(), mv("e2e4"));
    EXPECT_EQ((a + b4).pathDepth, 4);
    EXPECT_EQ((a + b4).pathMoves.front(), mv("d2d4"));
    EXPECT_EQ(origText((a - b4).pathOrig), "a + b");
    EXPECT_EQ(origText(((a + b3) + b4).pathOrig), "a + b + b");
}

// Negation keeps the moves. Subtracting an integer keeps depth and moves and appends "fromInteger"
// to the origin, but a depth of −1 is raised to 0 and the moves are dropped. Multiplying two paths
// throws.
TEST(Path, NegationAndNumbers) {
    const Path p = line(10, 2, {mv("e2e4"), mv("e7e5")}, "TT");
    const Path n = -p;
    EXPECT_EQ(n.pathScore, -10);
    EXPECT_EQ(n.pathMoves, p.pathMoves);
    EXPECT_EQ((-n).pathScore, 10);
    const Path q = p - 4;
    EXPECT_EQ(q.pathScore, 6);
    EXPECT_EQ(q.pathDepth, 2);
    EXPECT_EQ(q.pathMoves.size(), 2);
    EXPECT_EQ(origText(q.pathOrig), "TT + fromInteger");
    EXPECT_EQ(((-p) - 4).pathScore, -14);
    const Path shallow = line(7, -1, {mv("e2e4")}, "s") - 4;
    EXPECT_EQ(shallow.pathDepth, 0);
    EXPECT_TRUE(shallow.pathMoves.empty());
    EXPECT_EQ(pathAbs(line(-3, 0, {}, "x")).pathScore, 3);
    EXPECT_EQ(pathSignum(line(-3, 0, {}, "x")).pathScore, -1);
    EXPECT_EQ(origText(pathFromInteger(5).pathOrig), "fromInteger");
    try {
        pathMultiply(p, p);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "Path multiplication!");
    }
}

// onlyScore keeps the score and drops depth and moves. combineLines here takes score 9 from the
// second line, depth 2 from the first, and joins both origins with " <+> ".
TEST(Path, OnlyScoreAndCombinedOrigins) {
    const Path o = onlyScore(line(20, 5, {mv("e2e4")}, "cpl 9"));
    EXPECT_EQ(o.pathScore, 20);
    EXPECT_EQ(o.pathDepth, 0);
    EXPECT_TRUE(o.pathMoves.empty());
    EXPECT_EQ(origText(o.pathOrig), "onlyScore from cpl 9");
    const Path c = combineLines(line(3, 2, {mv("e2e4")}, "a"), line(9, 0, {}, "Beta"));
    EXPECT_EQ(c.pathScore, 9);
    EXPECT_EQ(c.pathDepth, 2);
    EXPECT_EQ(origText(c.pathOrig), "(a) <+> (Beta)");
}

// The text form lists every field; moves print in coordinate notation with a promotion letter
// appended (e7e8q), and labelNum joins a label and a number into one origin.
TEST(Path, TextForm) {
    EXPECT_EQ(pathText(line(-35, 2, {mv("e2e4"), mv("e7e5")}, "cpl 9")),
              "Path {pathScore = -35, pathDepth = 2, pathMoves = Seq {unseq = [e2e4,e7e5]}, pathOrig = \"cpl 9\"}");
    EXPECT_EQ(pathText(line(-20000, 0, {}, "x")),
              "Path {pathScore = -20000, pathDepth = 0, pathMoves = Seq {unseq = []}, pathOrig = \"x\"}");
    const Path promo{1, 1, Seq(std::vector<Move>{makePromoMove(Queen, 52, 60)}), Orig::labelNum("static: ", -7)};
    EXPECT_EQ(pathText(promo),
              "Path {pathScore = 1, pathDepth = 1, pathMoves = Seq {unseq = [e7e8q]}, pathOrig = \"static: -7\"}");
}

// Scores of at least 19745 in size count as mate and move toward zero by the distance: 19745 at 3
// becomes 19742, −20000 at 7 becomes −19993. 19744 is below the threshold and is left alone.
TEST(Path, MateScoresAndDistance) {
    struct Case {
        int32_t s, d, want;
    };
    for (const Case c : {Case{19745, 3, 19742}, Case{19744, 3, 19744}, Case{-19745, 3, -19742}, Case{20000, 0, 20000},
                         Case{-20000, 7, -19993}})
        EXPECT_EQ(mateDistanceAdjust(c.s, c.d), c.want);
    EXPECT_TRUE(isMateScore(19745));
    EXPECT_TRUE(isMateScore(-19745));
    EXPECT_FALSE(isMateScore(19744));
    EXPECT_FALSE(isMateScore(-19744));
}

// cons shares the tail, so resetting the original tail variable must not cut the longer sequence
// that still refers to it.
TEST(Path, SharedTailsSurviveTheirFirstOwner) {
    Seq tail(std::vector<Move>{mv("e7e5"), mv("g1f3")});
    Seq full = Seq::cons(mv("e2e4"), tail);
    tail = Seq{};
    EXPECT_EQ(full.size(), 3);
    EXPECT_EQ(full.toVector(), (std::vector<Move>{mv("e2e4"), mv("e7e5"), mv("g1f3")}));
    EXPECT_EQ(full.tail().front(), mv("e7e5"));
}

// A 5000-deep chain built on a worker thread is read after join. cons prepends, so the first move
// e2e4 ends up last among the 5001.
TEST(Path, LinesBuiltOnAnotherThreadComeBackWhole) {
    std::vector<Move> moves;
    std::string orig;
    std::thread worker([&] {
        Path p = line(1, 1, {mv("e2e4")}, "a");
        for (int i = 0; i < 5000; ++i) p = Path{p.pathScore, p.pathDepth, Seq::cons(mv("g1f3"), p.pathMoves),
                                                Orig::combine(p.pathOrig, Orig::label("b"))};
        moves = p.pathMoves.toVector();
        orig = origText(onlyScore(line(0, 0, {}, "c")).pathOrig);
    });
    worker.join();
    EXPECT_EQ(moves.size(), 5001u);
    EXPECT_EQ(moves.back(), mv("e2e4"));
    EXPECT_EQ(orig, "onlyScore from c");
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(Killer, KeepsTwoNewestWithoutDuplicates) {
    const Move a = mv("a2a3"), b = mv("b2b3"), c = mv("c2c3");
    Killer k = pushKiller(a, 5, noKiller);
    EXPECT_EQ(k, (Killer{1, a, 5, Move{0}, 0}));
    EXPECT_EQ(pushKiller(a, 9, k), k);
    k = pushKiller(b, 6, k);
    EXPECT_EQ(k, (Killer{2, b, 6, a, 5}));
    EXPECT_EQ(pushKiller(a, 1, k), k);  // the older killer does not move to the front
    EXPECT_EQ(pushKiller(c, 7, k), (Killer{2, c, 7, b, 6}));
    // Words differing only in the capture flag are different killers.
    EXPECT_EQ(pushKiller(setMoveTactical(b), 1, k).move1, setMoveTactical(b));
}

// Each case starts from a one-entry list and records whether the new entry lands in front of the
// head. Cases differing only in k (the −19745 head against a 19700 newcomer) show that k can
// change the order. Mate-range scores with k = 2 go by node counts, and equal node counts fall
// back to the score.
TEST(Pvsl, InsertionOrder) {
    auto entry = [](int32_t score, int64_t nodes, const char* m) {
        return Pvsl{line(score, 1, {mv(m)}, "x"), nodes, true};
    };
    struct Case {
        int k;
        int32_t headScore;
        int64_t headNodes;
        int32_t newScore;
        int64_t newNodes;
        bool first;  // the new entry goes before the head
    };
    const Case cases[] = {
        {1, 30, 5000, 30, 10, true},       {2, 30, 5000, 40, 10, false},      {1, 19745, 100, 500, 50000, false},
        {2, 19745, 100, 500, 50000, false}, {2, 25, 900, 19800, 1, true},     {2, 25, 900, -19800, 1, true},
        {2, -19745, 1, 19700, 5, false},   {1, -19745, 1, 19700, 5, true},   {2, 19760, 10, 19750, 20, true},
        {2, 19760, 20, 19750, 10, false},  {2, 30, 100, 30, 100, false},     {2, 30, 100, 31, 100, true},
    };
    for (const Case& c : cases) {
        std::vector<Pvsl> list{entry(c.headScore, c.headNodes, "a2a3")};
        pvslInsert(c.k, line(c.newScore, 1, {mv("b2b3")}, "y"), c.newNodes, true, list);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(pvslMove(list[0]) == mv("b2b3"), c.first) << c.headScore << " " << c.newScore;
    }
    // An empty list takes the entry as it is, including its pvGood flag.
    std::vector<Pvsl> empty;
    pvslInsert(2, line(1, 1, {mv("b2b3")}, "y"), 1, false, empty);
    EXPECT_EQ(empty.size(), 1u);
    EXPECT_FALSE(empty[0].pvGood);
    // The walk goes on behind a head it does not beat.
    std::vector<Pvsl> l{entry(10, 500, "a2a3"), entry(10, 100, "c2c3")};
    pvslInsert(2, line(10, 1, {mv("b2b3")}, "y"), 200, true, l);
    EXPECT_EQ(pvslMove(l[1]), mv("b2b3"));
    EXPECT_THROW(pvslMove(Pvsl{}), EngineError);
}

// Counts saturate at three; a count of zero stays zero.
TEST(Pvsl, CountUpToThree) {
    EXPECT_EQ(countUpToThree(0, 5), 3);
    EXPECT_EQ(countUpToThree(0, 2), 2);
    EXPECT_EQ(countUpToThree(0, 0), 0);
}

// At depth 1 neither table reduces. Table A reduces one ply for every move after the first from
// depth 2. Table B reduces two plies once the move number reaches firstTwo[d]; the entries of 99
// mean two plies never occur for depths 2 to 6 within moves 2..63. Inputs beyond the range map to
// its limits: (0, −4) gives index 0 and (20, 100) the same index as (15, 63).
TEST(Reductions, TableValues) {
    for (int m = 1; m <= 63; ++m) {
        EXPECT_EQ(reductionTableA[static_cast<std::size_t>(reductionIndex(1, m))], 0);
        EXPECT_EQ(reductionTableB[static_cast<std::size_t>(reductionIndex(1, m))], 0);
    }
    for (int d = 2; d <= 15; ++d) {
        EXPECT_EQ(reductionTableA[static_cast<std::size_t>(reductionIndex(d, 1))], 0);
        for (int m = 2; m <= 63; ++m) EXPECT_EQ(reductionTableA[static_cast<std::size_t>(reductionIndex(d, m))], 1);
    }
    const int firstTwo[16] = {0, 0, 99, 99, 99, 99, 99, 62, 47, 39, 33, 29, 26, 23, 21, 20};
    for (int d = 2; d <= 15; ++d)
        for (int m = 2; m <= 63; ++m)
            EXPECT_EQ(reductionTableB[static_cast<std::size_t>(reductionIndex(d, m))], m >= firstTwo[d] ? 2 : 1)
                << d << " " << m;
    EXPECT_EQ(reductionIndex(0, -4), 0);
    EXPECT_EQ(reductionIndex(16, 64), 944);
    EXPECT_EQ(reductionIndex(20, 100), reductionIndex(15, 63));
}

// With lower = true the centre ply gets −8. Up to four plies above it, in steps of two, get −16
// each, and up to four below get −8, −4, −2, −1. Cells beyond the 20 plies are skipped: at ply 12
// only 14, 16 and 18 are above. The table totals prove no other square pair is touched, and an
// update with lower = false undoes the change exactly. Plies 20 and 25 change nothing.
TEST(History, UpdateCellsAroundThePly) {
    struct Case {
        int d;
        std::vector<std::pair<int, int32_t>> changes;  // (ply, change) with lower = true
    };
    const Case cases[] = {
        {12, {{12, -8}, {14, -16}, {16, -16}, {18, -16}, {10, -8}, {8, -4}, {6, -2}, {4, -1}}},
        {0, {{0, -8}, {2, -16}, {4, -16}, {6, -16}, {8, -16}}},
        {19, {{19, -8}, {17, -8}, {15, -4}, {13, -2}, {11, -1}}},
        {1, {{1, -8}, {3, -16}, {5, -16}, {7, -16}, {9, -16}}},
        {11, {{11, -8}, {13, -16}, {15, -16}, {17, -16}, {19, -16}, {9, -8}, {7, -4}, {5, -2}, {3, -1}}},
    };
    for (const Case& c : cases) {
        auto h = historyNew();
        histUpdate(*h, true, 12, 28, c.d);
        std::vector<int32_t> want(20, 0);
        for (auto [ply, v] : c.changes) want[static_cast<std::size_t>(ply)] = v;
        for (int ply = 0; ply < 20; ++ply) EXPECT_EQ(histRead(*h, 12, 28, ply), want[static_cast<std::size_t>(ply)]);
        int32_t total = 0;
        for (int32_t v : *h) total += v;
        int32_t wantTotal = 0;
        for (int32_t v : want) wantTotal += v;
        EXPECT_EQ(total, wantTotal) << "other square pairs changed at d = " << c.d;
        histUpdate(*h, false, 12, 28, c.d);
        for (int32_t v : *h) ASSERT_EQ(v, 0);
    }
    auto h = historyNew();
    histUpdate(*h, true, 63, 63, 20);
    histUpdate(*h, true, 63, 63, 25);
    for (int32_t v : *h) ASSERT_EQ(v, 0);
    EXPECT_EQ(histRead(*h, 63, 63, 25), 0);
}

// cell mirrors the layout ((from · 64) + to) · 20 + ply. Lowering INT32_MIN + 4 by 8 wraps to
// 2147483644, and raising it again wraps back, so counters overflow as plain 32-bit numbers with
// no clamping.
TEST(History, CountersWrapAsThirtyTwoBitNumbers) {
    auto h = historyNew();
    const auto cell = [](int a, int b, int d) { return static_cast<std::size_t>(((a * 64) + b) * 20 + d); };
    (*h)[cell(0, 1, 5)] = INT32_MIN + 4;   // centre: -8
    (*h)[cell(0, 1, 7)] = INT32_MIN + 10;  // ply above: -16
    (*h)[cell(0, 1, 3)] = INT32_MIN;       // ply below: -8
    histUpdate(*h, true, 0, 1, 5);
    EXPECT_EQ(histRead(*h, 0, 1, 5), 2147483644);
    EXPECT_EQ(histRead(*h, 0, 1, 7), 2147483642);
    EXPECT_EQ(histRead(*h, 0, 1, 3), 2147483640);
    histUpdate(*h, false, 0, 1, 5);
    EXPECT_EQ(histRead(*h, 0, 1, 5), INT32_MIN + 4);
    EXPECT_EQ(histRead(*h, 0, 1, 7), INT32_MIN + 10);
    EXPECT_EQ(histRead(*h, 0, 1, 3), INT32_MIN);
}

// ---------------------------------------------------------------------------------------------
// Alpha-beta mechanics on scripted trees

TEST(NodeMoveList, PvMoveThenFirstListThenPlayableKillersThenSecondList) {
    // a and b sit in the first list; c, d and e in the second. The flagged e2e3 is a playable
    // child that is not listed, and h2h4 is named but not playable.
    ScriptNode n;
    const Move a = n.edge(0, "a2a3", n.add(0));
    const Move b = n.edge(0, "b2b3", n.add(0));
    n.edge(0, "c2c3", n.add(0), true);
    const Move d = n.edge(0, "d2d3", n.add(0), true);
    const Move e = n.edge(0, "e2e3", n.add(0), true);
    const Move eFlagged = setMoveTactical(e);  // same squares, another word
    const int flaggedChild = n.add(0);
    n.at(0).child[eFlagged.w] = flaggedChild;
    n.names[eFlagged.w] = "e2e3+";
    const Move gone = mv("h2h4");  // not playable here
    n.names[gone.w] = "h2h4";
    (void)a;
    struct Case {
        std::vector<Move> firstMoves;
        Killer killer;
        bool forpv;
        std::vector<std::string> want;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {{}, noKiller, false, {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3"}, {"moves 0 d3 p4"}},
        {{}, noKiller, true, {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3"}, {"moves 0 d3 p4 see"}},
        // A killer of the second list moves up behind the first list.
        {{}, Killer{1, d, 0, Move{0}, 0}, false, {"a2a3", "b2b3", "d2d3", "c2c3", "e2e3"},
         {"playable d2d3", "moves 0 d3 p4"}},
        // A killer of the first list stands there and once more behind it.
        {{}, Killer{2, b, 0, d, 0}, false, {"a2a3", "b2b3", "b2b3", "d2d3", "c2c3", "e2e3"},
         {"playable b2b3", "playable d2d3", "moves 0 d3 p4"}},
        // An unplayable killer is left out; a killer equal to a listed move but for the capture flag
        // does not take that move's place.
        {{}, Killer{2, gone, 0, eFlagged, 0}, false, {"a2a3", "b2b3", "e2e3+", "c2c3", "d2d3", "e2e3"},
         {"playable h2h4", "playable e2e3+", "moves 0 d3 p4"}},
        {{d}, noKiller, false, {"d2d3", "a2a3", "b2b3", "c2c3", "e2e3"}, {"moves 0 d3 p4 see"}},
        {{b, e}, noKiller, false, {"b2b3", "a2a3", "c2c3", "d2d3", "e2e3"}, {"moves 0 d3 p4 see"}},
        // The PV move is not compared with the killers: equal to one, it stands twice.
        {{d}, Killer{1, d, 0, Move{0}, 0}, false, {"d2d3", "a2a3", "b2b3", "d2d3", "c2c3", "e2e3"},
         {"playable d2d3", "moves 0 d3 p4 see"}},
    };
    for (const Case& c : cases) {
        n.trace.clear();
        // absdp is set to 4 so the requested ply shows as "p4" in the trace.
        PVState st = newPVState(true, 0);
        st.absdp = 4;
        MoveList out;
        nodeMoveList(n, st, moveSpanOf(c.firstMoves), c.killer, 3, c.forpv, out);
        std::vector<std::string> got;
        for (Move m : out) got.push_back(n.name(m));
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(n.trace, c.trace);
    }
}

// b2b3 leads to a child scoring −500 for its mover, which is 500 for the root and above beta 50.
// The result is therefore clamped to beta, with b2b3 as its move and the child's static score and
// Beta as its origins.
TEST(InnerSearch, CutOffBoundsTheLineToBeta) {
    ScriptNode n;
    const int a = n.add(10), b = n.add(-500);
    n.edge(0, "a2a3", a);
    n.edge(0, "b2b3", b);
    PVState st = newPVState(true, 0);
    const Path r = searchFromRoot(n, st, 2, -50, 50);
    EXPECT_EQ(r.pathScore, 50);
    EXPECT_EQ(r.pathDepth, 1);
    EXPECT_EQ(names(n, r), std::vector<std::string>{"b2b3"});
    EXPECT_EQ(origText(r.pathOrig), "(static: -500) <+> (Beta)");
    // The second move is searched with a null window first, then again with the node's window.
    EXPECT_EQ(n.plays, (std::vector<std::string>{"a2a3", "b2b3"}));
    EXPECT_EQ(std::count(n.trace.begin(), n.trace.end(), "moves 2 d1 p1"), 1);
    EXPECT_EQ(std::count(n.trace.begin(), n.trace.end(), "moves 2 d1 p1 see"), 1);
    EXPECT_EQ(st.stats.sNodes, 2);
    EXPECT_EQ(st.stats.sRetr, 2);  // the first move's probe for a PV move, the second move's table read
    EXPECT_EQ(st.stats.sRSuc, 0);
    // The stack back at one entry and absdp back at zero show every played move was taken back.
    EXPECT_EQ(n.stack.size(), 1u);
    EXPECT_EQ(st.absdp, 0);
    EXPECT_NE(std::find(n.trace.begin(), n.trace.end(), "reward b2b3 p0"), n.trace.end());
}

// Both children are good for their mover, so the root sees −100 and −60, both below alpha −50. The
// alpha line is returned and a single "Short" info message is reported, matched exactly.
TEST(InnerSearch, NodeThatBeatsNothingReturnsAlphasLineAndReportsOneShortPath) {
    ScriptNode n;
    const int a = n.add(100), b = n.add(60);
    n.edge(0, "a2a3", a);
    n.edge(0, "b2b3", b);
    PVState st = newPVState(true, 0);
    const Path r = searchFromRoot(n, st, 2, -50, 50);
    EXPECT_EQ(r.pathScore, -50);
    EXPECT_EQ(r.pathDepth, 0);
    EXPECT_TRUE(r.pathMoves.empty());
    EXPECT_EQ(origText(r.pathOrig), "(Alpha) <+> (Alpha)");
    // Both moves searched once with the node's window: the node never left its first line.
    EXPECT_EQ(n.plays, (std::vector<std::string>{"a2a3", "b2b3"}));
    ASSERT_EQ(n.msgs.size(), 1u);
    EXPECT_EQ(n.msgs[0].kind, SearchMsg::InfoStr);
    EXPECT_EQ(n.msgs[0].text,
              "Short - cpl 14 : d = 1, path = Path {pathScore = -100, pathDepth = 0, pathMoves = Seq {unseq = []}, "
              "pathOrig = \"static: 100\"}");
    EXPECT_TRUE(st.short_);
}

// Node 2 is b2b3's child; the trace filter picks only its move-list requests, and "see" marks the
// final full-window search.
TEST(InnerSearch, LateQuietMoveIsReducedThenResearched) {
    ScriptNode n;
    const int a = n.add(0), b = n.add(-30), x = n.add(50);
    n.edge(0, "a2a3", a);
    n.edge(0, "b2b3", b);
    n.edge(b, "c7c6", x);
    PVState st = newPVState(true, 0);
    const Path r = searchFromRoot(n, st, 3);
    // b2b3: null window at the reduced depth 1, null window at 2, then the node's window at 2.
    std::vector<std::string> bMoves;
    for (const std::string& s : n.trace)
        if (s.rfind("moves 2 ", 0) == 0) bMoves.push_back(s);
    EXPECT_EQ(bMoves, (std::vector<std::string>{"moves 2 d1 p1", "moves 2 d2 p1", "moves 2 d2 p1 see"}));
    EXPECT_EQ(r.pathScore, 50);
    EXPECT_EQ(names(n, r), (std::vector<std::string>{"b2b3", "c7c6"}));
}

// At a2a3 the reply h7h6 refutes it: the window (−1000, 0) is beaten by 100. h7h6 then becomes a
// killer for b2b3's replies, placed after the first list and ahead of the rest of the second list,
// where it is not repeated.
TEST(InnerSearch, RefutationBecomesKillerForTheNextSiblingsReplies) {
    ScriptNode n;
    const int a = n.add(0), y = n.add(-100);
    const int b = n.add(0), l1 = n.add(10), l2 = n.add(10), l3 = n.add(10), l4 = n.add(10);
    n.edge(0, "a2a3", a);
    n.edge(0, "b2b3", b);
    n.edge(a, "h7h6", y);
    n.edge(b, "g7g6", l1);                     // first list
    n.edge(b, "f7f6", l2, true);               // second list
    n.edge(b, "h7h6", l3, true);               // the killer, also in the second list
    n.edge(b, "e7e6", l4, true);
    PVState st = newPVState(true, 0);
    searchFromRoot(n, st, 3, 0, 1000);
    std::vector<std::string> underB;
    bool inB = false;
    for (const std::string& s : n.trace) {
        if (s == "play b2b3") inB = true;
        else if (inB && s.rfind("play ", 0) == 0) underB.push_back(s.substr(5));
    }
    EXPECT_EQ(underB, (std::vector<std::string>{"g7g6", "h7h6", "f7f6", "e7e6"}));
    EXPECT_NE(std::find(n.trace.begin(), n.trace.end(), "playable h7h6"), n.trace.end());
}

// The killer h7h6 is not a child of b2b3, so the playability check fails and only g7g6 is played
// there.
TEST(InnerSearch, UnplayableKillerIsLeftOut) {
    ScriptNode n;
    const int a = n.add(0), y = n.add(-100), b = n.add(0), l1 = n.add(10);
    n.edge(0, "a2a3", a);
    n.edge(0, "b2b3", b);
    n.edge(a, "h7h6", y);
    n.edge(b, "g7g6", l1);
    PVState st = newPVState(true, 0);
    searchFromRoot(n, st, 3, 0, 1000);
    EXPECT_EQ(n.plays, (std::vector<std::string>{"a2a3", "h7h6", "b2b3", "g7g6"}));
}

// The given PV move c2c3 is played first although it sits in the second list; a2a3 and b2b3 follow
// in list order.
TEST(InnerSearch, PrincipalVariationMoveComesFirstOnce) {
    ScriptNode n;
    const int a = n.add(5), b = n.add(7), c = n.add(9);
    n.edge(0, "a2a3", a);
    n.edge(0, "b2b3", b, true);
    n.edge(0, "c2c3", c, true);
    PVState st = newPVState(true, 0);
    searchFromRoot(n, st, 1, fullWindowLower, fullWindowUpper, {mv("c2c3")});
    const std::vector<std::string> p = n.plays;
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0], "c2c3");
    EXPECT_EQ(p[1], "a2a3");
    EXPECT_EQ(p[2], "b2b3");
}

// With an AllNode parent this node is searched as a cut node at depth 4 with window (95, 100). The
// null child scores −300 for its mover, so 300 ≥ 100 cuts off with beta's score. The null move is
// counted in the search's stats but not by playMove, and the stack of two shows it was taken back.
TEST(InnerSearch, NullMoveCutsOffAtNonPvNodes) {
    ScriptNode n;
    const int child = n.add(0), nulled = n.add(-300), leaf = n.add(0);
    n.at(child).nullChild = nulled;
    n.edge(child, "a7a6", leaf);
    n.edge(0, "a2a3", child);
    // Search the child as a cut node at depth 4 with beta 100.
    n.stack.push_back(child);
    PVState st = newPVState(true, 0);
    const Path r = pvInnerSearch(n, st, ParentState{AllNode, false, noKiller}, line(95, 0, {}, "A"),
                                 line(100, 0, {}, "B"), 4, MoveSpan{}, 2);
    EXPECT_EQ(r.pathScore, 100);
    EXPECT_EQ(origText(r.pathOrig), "onlyScore from B");
    EXPECT_EQ(n.trace.front(), "null");
    EXPECT_EQ(st.stats.sNodes, 1);
    EXPECT_EQ(n.nodes, 0);
    EXPECT_EQ(n.stack.size(), 2u);
}

// Variant 0 is a PV node, variant 1 has depth 3, and variant 2 is in check; none may try a null
// move.
TEST(InnerSearch, NoNullMoveAtPvNodesShallowDepthOrInCheck) {
    for (int variant = 0; variant < 3; ++variant) {
        ScriptNode n;
        const int nulled = n.add(-300), leaf = n.add(0);
        n.at(0).nullChild = nulled;
        n.at(0).inCheck = variant == 2;
        n.edge(0, "a7a6", leaf);
        PVState st = newPVState(true, 0);
        const ParentState parent{variant == 0 ? PVNode : CutNode, true, noKiller};
        const int32_t d = variant == 1 ? 3 : 4;
        pvInnerSearch(n, st, parent, line(95, 0, {}, "A"), line(100, 0, {}, "B"), d, MoveSpan{}, 2);
        EXPECT_EQ(std::count(n.trace.begin(), n.trace.end(), "null"), 0) << variant;
    }
}

// The capture's child scores −2, giving 2 above alpha 0, so the capture raises the result. The
// extended quiet move is also searched, while the plain quiet move is made and taken back without
// any quiescence below it.
TEST(InnerSearch, FutilityPrunesQuietMovesButNotCapturesOrExtensions) {
    ScriptNode n;
    n.at(0).score = -200;  // far below alpha 0 at depth 1: margin 75
    const int q = n.add(-2), c = n.add(-2), e = n.add(0);
    n.edge(0, "a2a3", q);
    const Move capt = setMoveTactical(mv("b2b3"));
    n.names[capt.w] = "b2b3x";
    n.at(0).child[capt.w] = c;
    n.at(0).first.push_back(capt);
    const Move ext = n.edge(0, "c2c3", e);
    n.at(0).outcome[ext.w] = MoveOutcome::exten(1);
    PVState st = newPVState(true, 0);
    const Path r = pvInnerSearch(n, st, ParentState{AllNode, false, noKiller}, line(0, 0, {}, "A"),
                                 line(4, 0, {}, "B"), 1, MoveSpan{}, 0);
    EXPECT_EQ(r.pathScore, 2);  // the capture beats alpha
    // All three are made; only the quiet one is not searched (no quiescence look below it).
    EXPECT_EQ(n.plays, (std::vector<std::string>{"a2a3", "b2b3x", "c2c3"}));
    EXPECT_EQ(std::count(n.trace.begin(), n.trace.end(), "qs " + std::to_string(q)), 0);
    EXPECT_EQ(std::count(n.trace.begin(), n.trace.end(), "qs " + std::to_string(c)), 1);
    EXPECT_EQ(st.stats.sNodes, 3);
}

// Every move returns a final score of 20000, taken here to mean illegal, so no legal move exists.
// The result is −20000 in check and 0 otherwise, with the origin as static.
TEST(InnerSearch, AllIllegalMovesMeanStalemateOrMate) {
    for (bool check : {false, true}) {
        ScriptNode n;
        n.at(0).inCheck = check;
        const int x = n.add(0), y = n.add(0);
        const Move m1 = n.edge(0, "a2a3", x);
        const Move m2 = n.edge(0, "b2b3", y);
        n.at(0).outcome[m1.w] = MoveOutcome::final(20000);
        n.at(0).outcome[m2.w] = MoveOutcome::final(20000);
        PVState st = newPVState(true, 0);
        const Path r = searchFromRoot(n, st, 2);
        EXPECT_EQ(r.pathScore, check ? -20000 : 0);
        EXPECT_EQ(origText(r.pathOrig), check ? "static: -20000" : "static: 0");
        EXPECT_EQ(n.stack.size(), 1u);
    }
}

// A final outcome ends that line at once: it counts one node, its child never asks for moves, and
// the origin reads "Final".
TEST(InnerSearch, FinalOutcomeCountsAsANodeWithoutSearch) {
    ScriptNode n;
    const int x = n.add(0);
    const Move m = n.edge(0, "a2a3", x);
    n.at(0).outcome[m.w] = MoveOutcome::final(0);
    PVState st = newPVState(true, 0);
    const Path r = searchFromRoot(n, st, 3);
    EXPECT_EQ(r.pathScore, 0);
    EXPECT_EQ(origText(r.pathOrig), "Final");
    EXPECT_EQ(st.stats.sNodes, 1);
    EXPECT_EQ(std::count_if(n.trace.begin(), n.trace.end(),
                            [](const std::string& s) { return s.rfind("moves 1", 0) == 0; }),
              0);
}

// stopAfterPlays 0 makes the stop request true before any move. The search aborts at depth 1,
// returns alpha −5 and reports one abort message.
TEST(InnerSearch, StopRequestAbortsEvenAtDepthOne) {
    ScriptNode n;
    n.edge(0, "a2a3", n.add(0));
    n.stopAfterPlays = 0;
    PVState st = newPVState(true, 0);
    const Path r = searchFromRoot(n, st, 1, -5, 5);
    EXPECT_TRUE(st.abort);
    EXPECT_TRUE(n.plays.empty());
    EXPECT_EQ(r.pathScore, -5);
    ASSERT_EQ(n.msgs.size(), 1u);
    EXPECT_EQ(n.msgs[0].text, "Albeta: search abort!");
    EXPECT_EQ(n.stack.size(), 1u);
}

// timeIsUp is true when the limit is below the clock (200). Only draft 2 with stop time 100
// aborts: draft 1 does not poll, stop time 0 means no limit, and 300 is not yet reached.
TEST(InnerSearch, ClockIsPolledOnlyAfterTheFirstIterationWithAStopTime) {
    struct Case {
        int32_t draft;
        int32_t stoptime;
        bool aborts;
    };
    for (const Case c : {Case{1, 100, false}, Case{2, 100, true}, Case{2, 0, false}, Case{2, 300, false}}) {
        ScriptNode n;
        n.edge(0, "a2a3", n.add(0));
        n.clock = 200;
        PVState st = newPVState(true, c.stoptime);
        st.draft = c.draft;
        const Path a = line(-5, 0, {}, "A"), b = line(5, 0, {}, "B");
        pvInnerSearch(n, st, ParentState{PVNode, true, noKiller}, a, b, 1, MoveSpan{}, 0);
        EXPECT_EQ(st.abort, c.aborts) << c.draft << " " << c.stoptime;
    }
}

// A stand-pat score at or above beta returns beta without asking for moves (100 gives 50). A score
// far below alpha (−2000) returns alpha without moves, while −1100 still asks. Inside the window
// the static score itself is returned.
TEST(Quiescence, StandPatAndDeltaTests) {
    struct Case {
        int32_t score, alpha, beta, want;
        bool asksMoves;
    };
    const Case cases[] = {
        {100, 0, 50, 50, false},     {-2000, 0, 50, 0, false}, {-1100, 0, 50, 0, true},
        {20, 0, 50, 20, true},       {-20, 0, 50, 0, true},
    };
    for (const Case& c : cases) {
        ScriptNode n;
        n.at(0).score = c.score;
        PVState st = newPVState(true, 0);
        EXPECT_EQ(pvQSearch(n, st, c.alpha, c.beta, 0), c.want) << c.score;
        EXPECT_EQ(!n.trace.empty(), c.asksMoves) << c.score;
    }
}

// In check with the counter already at 2, no evasion is played and the node returns the listed
// values at once.
TEST(Quiescence, EvasionCounterStopsChainsOfChecks) {
    struct Case {
        int32_t alpha, beta, want;
    };
    for (const Case c : {Case{-10, 10, -4}, Case{0, 10, 0}, Case{-20, -5, -5}}) {
        ScriptNode n;
        n.at(0).inCheck = true;
        n.edge(0, "a2a3", n.add(0));
        PVState st = newPVState(true, 0);
        EXPECT_EQ(pvQSearch(n, st, c.alpha, c.beta, 2), c.want);
        EXPECT_TRUE(n.plays.empty());
    }
    // z = 1 with two evasions keeps z; with three it reaches 2 and the next check is not searched.
    for (int evasions : {2, 3}) {
        // Each evasion leads to a position in check again with one reply, h7h6; whether those
        // replies are played shows whether the counter allowed the next check.
        ScriptNode n;
        n.at(0).inCheck = true;
        n.at(0).score = -50;
        const char* names[] = {"a2a3", "b2b3", "c2c3"};
        for (int i = 0; i < evasions; ++i) {
            const int child = n.add(0);
            n.at(child).inCheck = true;
            n.edge(0, names[i], child);
            n.edge(child, "h7h6", n.add(0));
        }
        PVState st = newPVState(true, 0);
        pvQSearch(n, st, -100, 100, 1);
        const auto deep = std::count(n.trace.begin(), n.trace.end(), "play h7h6");
        EXPECT_EQ(deep, evasions == 2 ? 2 : 0) << evasions;
    }
}

// The illegal move counts in both node totals, and its minus-mate score cannot beat the stand pat
// of −30.
TEST(Quiescence, IllegalMoveCountsAsANodeAndScoresMinusMate) {
    ScriptNode n;
    n.at(0).score = -30;
    const Move m = n.edge(0, "a2a3", n.add(0));
    n.at(0).qs.push_back(m);
    n.at(0).outcome[m.w] = MoveOutcome::final(20000);
    PVState st = newPVState(true, 0);
    EXPECT_EQ(pvQSearch(n, st, -100, 100, 0), -30);
    EXPECT_EQ(st.stats.sNodes, 1);
    EXPECT_EQ(st.stats.sNodesQS, 1);
    EXPECT_EQ(st.absdp, 0);
}

// The two positions check each other with one move each, so only the ply cap ends the line: it
// gives 0, exactly qsPlyCap quiescence nodes, and an unwound stack.
TEST(Quiescence, PerpetualChecksStopAtThePlyCap) {
    // Two positions checking each other forever, one evasion each.
    ScriptNode n;
    const int a = n.add(0);
    n.at(0).inCheck = true;
    n.at(a).inCheck = true;
    const Move m = n.edge(0, "a2a3", a);
    n.at(a).child[m.w] = 0;
    n.at(a).first.push_back(m);
    PVState st = newPVState(true, 0);
    EXPECT_EQ(pvQSearch(n, st, -100, 100, 0), 0);
    EXPECT_EQ(st.stats.sNodesQS, qsPlyCap);
    EXPECT_EQ(n.stack.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Real positions

TEST(SearchPositions, FindsMatesAndScoresStalemate) {
    struct Case {
        const char* fen;
        int32_t depth;
        int32_t score;
        const char* firstMove;  // nullptr: the line is not looked at
        bool noMoves;
    };
    // The cases are a back-rank mate in one, a two-rook mate found at depth 4, a stalemate, a side
    // already mated (−20000, no moves), and a pinned-rook stalemate. A position stack of one
    // afterwards shows every move was undone.
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, 20000, "a1a8", false},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 4, 20000, nullptr, false},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 0, nullptr, true},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 2, -20000, nullptr, true},
        // Every pseudo-legal move of the pinned rook is illegal: a stalemate, not a mate.
        {"8/8/8/8/6N1/5B2/6r1/5K1k b - - 0 1", 2, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        MyState s = stateOf(c.fen);
        SilentCtx ctx;
        GameNode node(s, ctx);
        PVState st = newPVState(true, 0);
        const Path r = searchFromRoot(node, st, c.depth);
        EXPECT_EQ(r.pathScore, c.score) << c.fen;
        EXPECT_EQ(r.pathMoves.empty(), c.noMoves) << c.fen;
        if (c.firstMove != nullptr && !r.pathMoves.empty()) {
            EXPECT_EQ(r.pathMoves.front(), mv(c.firstMove)) << c.fen;
        }
        EXPECT_EQ(s.posStack.size(), 1u);
    }
}

// Two fresh runs from the same position must agree on node count and line. They must also restore
// the position stack, absdp and usedext, and must not abort.
TEST(SearchPositions, SearchLeavesTheStackAndRepeatsItsNodeCount) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    int64_t firstNodes = -1;
    std::vector<Move> firstLine;
    for (int run = 0; run < 2; ++run) {
        MyState s = stateOf(fen);
        const std::vector<MyPos> before = s.posStack;
        SilentCtx ctx;
        GameNode node(s, ctx);
        PVState st = newPVState(true, 0);
        const Path r = searchFromRoot(node, st, 4);
        EXPECT_EQ(s.posStack, before);
        EXPECT_EQ(st.absdp, 0);
        EXPECT_EQ(st.usedext, 0);
        EXPECT_FALSE(st.abort);
        EXPECT_GT(st.stats.sNodes, 0);
        // The game node counts moves made; the search also counts its null moves.
        EXPECT_LE(node.nodeCount(), st.stats.sNodes);
        EXPECT_EQ(st.stats.sRSuc, 0);
        if (run == 0) {
            firstNodes = st.stats.sNodes;
            firstLine = r.pathMoves.toVector();
        } else {
            EXPECT_EQ(st.stats.sNodes, firstNodes);
            EXPECT_EQ(r.pathMoves.toVector(), firstLine);
        }
    }
}

// After a real search every changed history cell is negative and none is positive, so cut-offs
// only lower counters.
TEST(SearchPositions, HistoryIsRewardedByCutOffs) {
    MyState s = stateOf("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    SilentCtx ctx;
    GameNode node(s, ctx);
    PVState st = newPVState(true, 0);
    searchFromRoot(node, st, 4);
    int negative = 0, positive = 0;
    for (int32_t v : *s.history) {
        negative += v < 0;
        positive += v > 0;
    }
    EXPECT_GT(negative, 0);
    EXPECT_EQ(positive, 0);
}

// ---------------------------------------------------------------------------------------------
// Boundaries of the pruning, extension and re-search rules, on scripted trees

namespace {
// Whether the scripted node i was searched below (asked for a move list or quiescence moves).
bool searchedBelow(const ScriptNode& n, int i) {
    // Matching "moves i " with a trailing space keeps node 1 from matching the traces of nodes 10
    // to 19.
    const std::string id = std::to_string(i);
    for (const std::string& s : n.trace)
        if (s.rfind("moves " + id + " ", 0) == 0 || s == "qs " + id) return true;
    return false;
}

// Uses the same trailing-space prefix, so only node i's move-list requests are collected, in trace
// order.
std::vector<std::string> moveListsOf(const ScriptNode& n, int i) {
    std::vector<std::string> r;
    for (const std::string& s : n.trace)
        if (s.rfind("moves " + std::to_string(i) + " ", 0) == 0) r.push_back(s);
    return r;
}
}  // namespace

TEST(InnerSearch, FutilityMarginIsOneHundredFiftyPerPlyLessSeventyFive) {
    struct Case {
        int32_t d, score;
        bool pruned;
    };
    // With margin 150·d − 75, scores of −75, −225 and −375 at depths 1 to 3 are pruned, while one
    // point higher is not. At depth 4 even −5000 is searched, and in every case the move itself is
    // still made, so sNodes stays at 1.
    const Case cases[] = {{1, -75, true}, {1, -74, false}, {2, -225, true}, {2, -224, false},
                          {3, -375, true}, {3, -374, false}, {4, -5000, false}};
    for (const Case& c : cases) {
        ScriptNode n;
        n.at(0).score = c.score;
        const int leaf = n.add(-2);  // inside the child's quiescence window, so its captures are asked for
        n.edge(0, "a2a3", leaf);
        PVState st = newPVState(true, 0);
        pvInnerSearch(n, st, ParentState{AllNode, false, noKiller}, line(0, 0, {}, "A"), line(4, 0, {}, "B"), c.d,
                      MoveSpan{}, 0);
        EXPECT_EQ(searchedBelow(n, leaf), !c.pruned) << c.d << " " << c.score;
        EXPECT_EQ(st.stats.sNodes, 1) << c.d << " " << c.score;
    }
}

TEST(InnerSearch, NullMoveCutsOffExactlyWhenTheChildReachesBetaLessEight) {
    // beta 100: the null-move child gets the window (-92, -88) at depth 1; its one move leads to a
    // quiescence leaf searched with (88, 92). A leaf at 92 or more holds the child to -92 (cut off),
    // one at 91 lets the child score -91 (no cut-off).
    for (const int32_t leafScore : {92, 91}) {
        ScriptNode n;
        const int node = n.add(0), nulled = n.add(0), leaf = n.add(leafScore), reply = n.add(0);
        n.at(node).nullChild = nulled;
        n.edge(nulled, "a7a6", leaf);
        n.edge(node, "b2b3", reply);
        n.stack.push_back(node);
        PVState st = newPVState(true, 0);
        const Path r = pvInnerSearch(n, st, ParentState{AllNode, false, noKiller}, line(95, 0, {}, "A"),
                                     line(100, 0, {}, "B"), 4, MoveSpan{}, 2);
        const bool cut = leafScore == 92;
        EXPECT_EQ(n.trace.front(), "null");
        EXPECT_EQ(searchedBelow(n, reply), !cut) << leafScore;
        if (cut) {
            EXPECT_EQ(r.pathScore, 100);
            EXPECT_EQ(origText(r.pathOrig), "onlyScore from B");
        }
        // In both cases the stack ends at two entries, so the null move was taken back whether or
        // not it cut off.
        EXPECT_EQ(n.stack.size(), 2u);
    }
}

TEST(InnerSearch, ExtensionsStopAtThreePliesButRefusedOnesStillBlockReduction) {
    // A PV node at depth 2 whose only move earns one ply: searched at depth 2 while usedext < 3.
    for (const int32_t used : {2, 3}) {
        ScriptNode n;
        const int child = n.add(0);
        const Move m = n.edge(0, "a2a3", child);
        n.at(0).outcome[m.w] = MoveOutcome::exten(1);
        PVState st = newPVState(true, 0);
        st.usedext = used;
        searchFromRoot(n, st, 2);
        const char* want = used == 2 ? "moves 1 d2 p1 see" : "moves 1 d1 p1 see";
        EXPECT_EQ(moveListsOf(n, child), std::vector<std::string>{want});
        // usedext is back at its starting value after the search, so the extension taken below was
        // undone on the way back.
        EXPECT_EQ(st.usedext, used);
    }
    // A cut node at depth 4 with every extension used: after the first move raised alpha, the second
    // (Exten 1, refused) is searched with a null window at the full depth 3, not the reduced 2.
    for (const bool extended : {true, false}) {
        ScriptNode n;
        const int a = n.add(-50), b = n.add(0);
        n.edge(0, "a2a3", a);
        const Move m2 = n.edge(0, "b2b3", b);
        if (extended) n.at(0).outcome[m2.w] = MoveOutcome::exten(1);
        PVState st = newPVState(true, 0);
        st.usedext = 3;
        const Path r = pvInnerSearch(n, st, ParentState{AllNode, false, noKiller}, line(0, 0, {}, "A"),
                                     line(100, 0, {}, "B"), 4, MoveSpan{}, 0);
        // a2a3 scores 50 for the root and nothing beats it, so only the depth of b2b3's search
        // differs between the two runs.
        EXPECT_EQ(r.pathScore, 50);
        EXPECT_EQ(moveListsOf(n, b), std::vector<std::string>{extended ? "moves 2 d3 p1" : "moves 2 d2 p1"});
    }
}

TEST(InnerSearch, ResearchStartsOnlyAboveTheRaisedAlpha) {
    // After a2a3 raised alpha to 50, the quiet late b2b3 is searched with a null window at the
    // reduced depth 2 (table B at depth 3, move 2, takes one ply); a score of exactly 50 ends it, 51
    // brings a null-window search at depth 3 and then the node's window at depth 3.
    for (const int32_t bScore : {-50, -51}) {
        ScriptNode n;
        const int a = n.add(-50), b = n.add(bScore);
        n.edge(0, "a2a3", a);
        n.edge(0, "b2b3", b);
        PVState st = newPVState(true, 0);
        const Path r = pvInnerSearch(n, st, ParentState{AllNode, false, noKiller}, line(0, 0, {}, "A"),
                                     line(100, 0, {}, "B"), 4, MoveSpan{}, 0);
        if (bScore == -50) {
            EXPECT_EQ(moveListsOf(n, b), std::vector<std::string>{"moves 2 d2 p1"});
            EXPECT_EQ(names(n, r), std::vector<std::string>{"a2a3"});
        } else {
            EXPECT_EQ(moveListsOf(n, b),
                      (std::vector<std::string>{"moves 2 d2 p1", "moves 2 d3 p1", "moves 2 d3 p1 see"}));
            EXPECT_EQ(r.pathScore, 51);
            EXPECT_EQ(names(n, r), std::vector<std::string>{"b2b3"});
        }
    }
}
