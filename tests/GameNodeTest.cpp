#include "Search/GameNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Eval/Eval.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Search/History.h"
#include "Struct/StructExtras.h"

#include "TestSupport.h"

namespace {

std::vector<Move> concat(const MoveList& a, const MoveList& b) {
    std::vector<Move> v(a.begin(), a.end());
    v.insert(v.end(), b.begin(), b.end());
    return v;
}

bool contains(const MoveList& l, Move m) {
    for (Move x : l)
        if (x == m) return true;
    return false;
}

}  // namespace

TEST(GameNode, PlayMoveAndTakeBackRestoreTheStackAndCountTheNode) {
    MyState s = stateOf(startFen);
    RecordingCtx ctx;
    GameNode node(s, ctx);
    const MyPos before = s.posStack.back();
    EXPECT_EQ(node.playMove(mv("e2e4"), false), MoveOutcome::exten(0));
    EXPECT_EQ(s.posStack.size(), 2u);
    EXPECT_EQ(sideToMove(node.current()), Black);
    node.takeBack();
    ASSERT_EQ(s.posStack.size(), 1u);
    EXPECT_EQ(s.posStack.back(), before);
    EXPECT_EQ(node.nodeCount(), 1);
}

TEST(GameNode, MoveLeavingTheKingAttackedIsFinalAndStaysOnTheStack) {
    // The bishop on e2 is pinned against the king by the rook on e8.
    MyState s = stateOf("4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_EQ(node.playMove(mv("e2d3"), false), MoveOutcome::final(20000));
    EXPECT_EQ(s.posStack.size(), 2u);
    node.takeBack();
    EXPECT_EQ(node.playMove(mv("e1d1"), false), MoveOutcome::exten(0));
}

TEST(GameNode, ExtensionsForCheckPromotionAndSeventhRank) {
    struct Case {
        const char* fen;
        const char* move;
        int32_t ext;
    };
    const Case cases[] = {
        {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 1},    // check
        {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1a7", 0},    // quiet
        {"6k1/8/8/8/8/4P3/8/6K1 w - - 0 1", "e3e4", 0},   // ordinary pawn step
        {"6k1/8/4P3/8/8/8/8/6K1 w - - 0 1", "e6e7", 1},   // pawn reaches its seventh rank
        {"6k1/8/8/8/8/4p3/8/K7 b - - 0 1", "e3e2", 1},    // black pawn reaches its seventh rank
    };
    for (const Case& c : cases) {
        MyState s = stateOf(c.fen);
        RecordingCtx ctx;
        GameNode node(s, ctx);
        EXPECT_EQ(node.playMove(mv(c.move), false), MoveOutcome::exten(c.ext)) << c.fen << " " << c.move;
    }
    MyState s = stateOf("6k1/4P3/8/8/8/8/8/K7 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_EQ(node.playMove(makePromoMove(Queen, 52, 60), false), MoveOutcome::exten(1));
}

TEST(GameNode, FiftyMoveDrawUnlessSkippedOrMate) {
    // Clock 99: the next quiet move reaches 100 half-moves.
    MyState s = stateOf("6k1/8/8/8/8/8/8/R5K1 w - - 99 80");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_EQ(node.playMove(mv("a1a7"), false), MoveOutcome::final(0));
    node.takeBack();
    EXPECT_EQ(node.playMove(mv("a1a7"), true), MoveOutcome::exten(0));
    node.takeBack();
    // A mate on the fiftieth move stays a mate.
    MyState m = stateOf("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
    GameNode mateNode(m, ctx);
    EXPECT_EQ(mateNode.playMove(mv("a1a8"), false), MoveOutcome::exten(1));
    EXPECT_EQ(mateNode.nodeScore(), -20000);
}

TEST(GameNode, FirstRepetitionWithinReversibleMovesIsADraw) {
    MyState s = stateOf("6k1/8/8/8/8/8/8/R5K1 w - - 1 40");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_EQ(node.playMove(mv("a1a2"), false), MoveOutcome::exten(0));
    EXPECT_EQ(node.playMove(mv("g8h8"), false), MoveOutcome::exten(0));
    EXPECT_EQ(node.playMove(mv("a2a1"), false), MoveOutcome::exten(0));
    // Back to the start position: its second occurrence.
    EXPECT_EQ(node.playMove(mv("h8g8"), false), MoveOutcome::final(0));
    node.takeBack();
    EXPECT_EQ(node.playMove(mv("h8g8"), true), MoveOutcome::exten(0));
}

TEST(GameNode, RepetitionWalkStopsAtTheLastIrreversibleMove) {
    // The start position has clock 0, so it is not counted: its first recurrence is no draw yet.
    MyState s = stateOf("6k1/8/8/8/8/8/8/R5K1 w - - 0 40");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    const char* cycle[] = {"a1a2", "g8h8", "a2a1", "h8g8"};
    for (const char* m : cycle) EXPECT_EQ(node.playMove(mv(m), false), MoveOutcome::exten(0)) << m;
    // The position after a1a2 did occur with a running clock: its recurrence is a draw.
    EXPECT_EQ(node.playMove(mv("a1a2"), false), MoveOutcome::final(0));
}

TEST(GameNode, RealMovesAreNotEvaluatedAndRecogniseCastling) {
    MyState s = stateOf("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_EQ(playMoveWorker(s, true, mv("e1g1"), false), MoveOutcome::exten(0));
    const MyPos& p = s.posStack.back();
    EXPECT_TRUE(p.realMove);
    EXPECT_EQ(p.staticScore, 0);
    EXPECT_EQ(p.staticFeatCount, 0);
    EXPECT_EQ(squareContentOf(p, 6), Busy(White, King));
    EXPECT_EQ(squareContentOf(p, 5), Busy(White, Rook));
    EXPECT_EQ(s.mstats.nodes, 1);
}

TEST(GameNode, NodeScoreOfMateStalemateAndOrdinaryPositions) {
    RecordingCtx ctx;
    MyState mate = stateOf("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(GameNode(mate, ctx).nodeScore(), -20000);
    MyState stale = stateOf("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(GameNode(stale, ctx).nodeScore(), 0);
    MyState ordinary = stateOf(startFen);
    ordinary.posStack.back().scored = false;
    GameNode node(ordinary, ctx);
    const MyPos& p = ordinary.posStack.back();
    EXPECT_EQ(node.nodeScore(), evalPosition(p, White, defaultEvalState()).score);
    EXPECT_TRUE(p.scored);
}

TEST(GameNode, NodeScoreOfAPositionWithACapturableKingIsAStackError) {
    // White to move can take the black king.
    MyState bad = stateOf("R3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(bad, ctx);
    try {
        node.nodeScore();
        FAIL() << "no error";
    } catch (const EngineError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Wrong position, pos stack:\n", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - 17), "================\n");
    }
}

TEST(GameNode, NullMoveCountsNoNodeAndPassesTheMove) {
    MyState s = stateOf(startFen);
    RecordingCtx ctx;
    GameNode node(s, ctx);
    node.doNullMove();
    EXPECT_EQ(node.nodeCount(), 0);
    EXPECT_EQ(sideToMove(node.current()), Black);
    EXPECT_NE(node.current().zobkey, s.posStack.front().zobkey);
    node.takeBack();
    EXPECT_EQ(s.posStack.size(), 1u);
}

TEST(GameNode, SmallQueries) {
    MyState s = stateOf("4k3/8/8/3p4/8/8/8/R3K2R w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_FALSE(node.killerFits(mv("a1a5"), mv("h1a5")));  // same destination, even if empty
    EXPECT_FALSE(node.killerFits(mv("a1a5"), mv("h1d5")));  // destination occupied
    EXPECT_TRUE(node.killerFits(mv("a1a5"), mv("h1h5")));
    EXPECT_TRUE(node.isPlayableMove(mv("a1a8")));
    EXPECT_FALSE(node.isPlayableMove(mv("a1h1")));  // own rook on h1 blocks and stands there
    EXPECT_FALSE(node.isPlayableMove(mv("d5d4")));  // black pawn, White to move
    EXPECT_FALSE(node.isPlayableMove(castleWhiteShort));
    EXPECT_FALSE(node.targetSquareOk(mv("a1a2"), mv("h1h2")));
    EXPECT_TRUE(node.targetSquareOk(mv("a1a2"), mv("d5d4")));
    EXPECT_FALSE(node.sideToMoveInCheck());
    EXPECT_EQ(node.readTTEntry(), noTTEntry);
    EXPECT_EQ(node.materialScore(), s.posStack.back().mater);
}

// Killers and handed-down line moves come from other positions: only words that make a sound
// move here may be played, since the make-move trusts a castling's or a promotion's kind.
TEST(GameNode, PlayableTestsRefuseWordsThatWouldCorruptTheBoard) {
    struct Case {
        const char* fen;
        Move move;
        bool playable;  // as a killer
        bool lineMove;  // as the first move of a handed-down line
    };
    const Case cases[] = {
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", mv("e7e8q"), true, true},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", mv("e7f8q"), true, true},  // a pawn's diagonal needs no victim
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", mv("e7e8q"), false, false},  // blocked
        // A sibling's promotion word reaching a king, a rook or a knight on the origin.
        {"3k4/4K3/8/8/8/8/8/8 w - - 0 1", mv("e7e8q"), false, false},
        {"3k4/4R3/8/8/8/8/8/4K3 w - - 0 1", mv("e7e8q"), false, false},
        {"3k4/4N3/8/8/8/8/8/4K3 w - - 0 1", mv("e7c8q"), false, false},
        {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", mv("d2d1q"), true, true},
        {"4k3/8/8/8/8/8/3r4/4K3 b - - 0 1", mv("d2d1q"), false, false},
        // Castling: never a killer; a line move exactly when the castling generator yields it here.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", castleWhiteShort, false, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", castleWhiteLong, false, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", castleBlackLong, false, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", castleWhiteShort, false, false},  // right gone
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", castleWhiteShort, false, false},  // rook has left
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", castleWhiteShort, false, false},  // king has left
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", castleWhiteShort, false, false},  // path blocked
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", castleWhiteShort, false, false},  // in check
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", castleWhiteShort, false, false},   // other side
        // Every other word is tested as a killer is.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("e1f1"), true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("e1g1"), false, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("a8a1"), false, false},
    };
    RecordingCtx ctx;
    for (const Case& c : cases) {
        MyState s = stateOf(c.fen);
        GameNode node(s, ctx);
        EXPECT_EQ(node.isPlayableMove(c.move), c.playable) << c.fen << " " << showMove(c.move);
        EXPECT_EQ(node.isPlayableLineMove(c.move), c.lineMove) << c.fen << " " << showMove(c.move);
    }
}

TEST(GameNode, OrderedMovesInCheckAreEvasionsWithTheCaptureFlag) {
    MyState s = stateOf("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    MoveList first, second;
    node.orderedMoves(6, 3, true, first, second);
    EXPECT_TRUE(second.empty());
    ASSERT_FALSE(first.empty());
    for (Move m : first) EXPECT_TRUE(moveIsTactical(m));
    EXPECT_TRUE(contains(first, setMoveTactical(mv("e1d2"))));
    MoveList qs;
    node.qsMoves(qs);
    EXPECT_EQ(std::vector<Move>(qs.begin(), qs.end()), std::vector<Move>(first.begin(), first.end()));
}

TEST(GameNode, PromotionsComeOnceBeforeCapturesAsQueenPromotions) {
    // The pawn on b7 can push to b8 or take on a8 and c8.
    MyState s = stateOf("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    for (bool see : {false, true}) {
        MoveList first, second;
        node.orderedMoves(1, 0, see, first, second);
        ASSERT_GE(first.size(), 3);
        EXPECT_EQ(first[0], makePromoMove(Queen, 49, 56));
        EXPECT_EQ(first[1], makePromoMove(Queen, 49, 58));
        EXPECT_EQ(first[2], makePromoMove(Queen, 49, 57));
        for (int i = 3; i < first.size(); ++i) EXPECT_FALSE(isPromotion(first[i])) << showMove(first[i]);
        for (Move m : second) EXPECT_FALSE(isPromotion(m));
    }
    MoveList qs;
    node.qsMoves(qs);
    ASSERT_GE(qs.size(), 3);
    EXPECT_EQ(qs[0], makePromoMove(Queen, 49, 56));
    for (int i = 3; i < qs.size(); ++i) EXPECT_FALSE(isPromotion(qs[i]));
}

TEST(GameNode, QuietMovesFollowTheHistoryThenGeneratorOrder) {
    MyState s = stateOf("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    MoveList first0, plain;
    node.orderedMoves(0, 2, false, first0, plain);
    ASSERT_GE(plain.size(), 4);
    const Move a = plain[plain.size() - 1];
    const Move b = plain[plain.size() - 2];
    node.rewardMove(true, 3, 2, a);  // a: -8 at ply 2
    node.rewardMove(true, 3, 2, b);
    node.rewardMove(true, 3, 2, b);  // b: -16 at ply 2
    MoveList first, second;
    node.orderedMoves(1, 2, false, first, second);
    ASSERT_EQ(second.size(), plain.size());
    EXPECT_EQ(second[0], b);
    EXPECT_EQ(second[1], a);
    std::vector<Move> rest;
    for (Move m : plain)
        if (!(m == a) && !(m == b)) rest.push_back(m);
    EXPECT_EQ(std::vector<Move>(second.begin() + 2, second.end()), rest);
    // Depth 0 reads no history; another ply reads other cells.
    MoveList f2, s2;
    node.orderedMoves(0, 2, false, f2, s2);
    EXPECT_EQ(concat(f2, s2), concat(first0, plain));
    node.orderedMoves(3, 5, false, f2, s2);
    EXPECT_EQ(concat(f2, s2), concat(first0, plain));
}

TEST(GameNode, CastlingComesBeforeQuietMoves) {
    MyState s = stateOf("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    MoveList first, second;
    node.orderedMoves(2, 0, false, first, second);
    ASSERT_GE(second.size(), 2);
    EXPECT_EQ(second[0], castleWhiteShort);
    EXPECT_EQ(second[1], castleWhiteLong);
}

TEST(GameNode, RewardSkipsCapturesAndPliesOutsideTheTable) {
    MyState s = stateOf("4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1");
    RecordingCtx ctx;
    GameNode node(s, ctx);
    const HistoryTable before = *s.history;
    node.rewardMove(true, 4, 3, mv("d1d5"));  // capture
    node.rewardMove(true, 4, 20, mv("d1d2"));  // ply beyond the table
    node.rewardMove(true, 4, -1, mv("d1d2"));
    EXPECT_EQ(*s.history, before);
    node.rewardMove(true, 4, 3, mv("d1d2"));
    EXPECT_EQ(histRead(*s.history, 3, 11, 3), -8);
    EXPECT_EQ(histRead(*s.history, 3, 11, 5), -16);
    EXPECT_EQ(histRead(*s.history, 3, 11, 1), -8);
    EXPECT_EQ(s.posStack.size(), 1u);
}

TEST(GameNode, PickAmongBest) {
    MyState s = stateOf(startFen);
    RecordingCtx ctx;
    GameNode node(s, ctx);
    auto cand = [](int32_t score, const char* m) { return RootCandidate{score, {mv(m)}}; };
    const std::vector<RootCandidate> three{cand(30, "e2e4"), cand(30, "d2d4"), cand(29, "c2c4")};
    EXPECT_EQ(node.pickAmongBest(true, three), three[0]);
    EXPECT_TRUE(ctx.msgs.empty());
    EXPECT_EQ(node.pickAmongBest(false, std::vector<RootCandidate>{}), RootCandidate{});
    EXPECT_EQ(node.pickAmongBest(false, std::vector<RootCandidate>{three[2]}), three[2]);
    EXPECT_TRUE(ctx.msgs.empty());

    const std::vector<RootCandidate> four{cand(30, "e2e4"), cand(27, "d2d4"), cand(26, "c2c4"), cand(20, "g1f3")};
    const RootCandidate r = node.pickAmongBest(false, four);
    ASSERT_EQ(ctx.msgs.size(), 1u);
    EXPECT_EQ(ctx.msgs[0].kind, SearchMsg::LogMes);
    EXPECT_EQ(ctx.msgs[0].text, "Choose length: 3");
    EXPECT_TRUE(r == four[0] || r == four[1] || r == four[2]);

    ctx.msgs.clear();
    const std::vector<RootCandidate> gap{cand(30, "e2e4"), cand(25, "d2d4"), cand(30, "c2c4")};
    EXPECT_EQ(node.pickAmongBest(false, gap), gap[0]);
    ASSERT_EQ(ctx.msgs.size(), 1u);
    EXPECT_EQ(ctx.msgs[0].text, "Choose length: 1");
    EXPECT_THROW(node.pickAmongBest(true, std::vector<RootCandidate>{}), EngineError);
}

// Lines that failed low carry the bound they failed against, often the best score itself: the draw
// must never take one, or the move played is not the move whose score is shown.
TEST(GameNode, PickAmongBestDrawsOnlyExactLines) {
    MyState s = stateOf(startFen);
    RecordingCtx ctx;
    ctx.ctxSeedRandom(3);
    GameNode node(s, ctx);
    auto cand = [](int32_t score, const char* m, bool exact) { return RootCandidate{score, {mv(m)}, exact}; };
    const std::vector<RootCandidate> ties{cand(30, "e2e4", false), cand(30, "d2d4", true), cand(30, "c2c4", false),
                                          cand(28, "g1f3", true), cand(30, "b2b3", false)};
    for (int i = 0; i < 40; ++i) {
        const RootCandidate r = node.pickAmongBest(false, ties);
        EXPECT_TRUE(r == ties[1] || r == ties[3]) << showMove(r.line.front());
    }
    const std::vector<RootCandidate> oneExact{cand(30, "e2e4", false), cand(29, "d2d4", true)};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(node.pickAmongBest(false, oneExact), oneExact[1]);
    // The runner's first candidate stays the first, exact or not; without an exact line, so does the draw's.
    EXPECT_EQ(node.pickAmongBest(true, ties), ties[0]);
    const std::vector<RootCandidate> noneExact{cand(30, "e2e4", false), cand(30, "d2d4", false)};
    EXPECT_EQ(node.pickAmongBest(false, noneExact), noneExact[0]);
}

TEST(GameNode, RandomChoiceIsReproducibleFromTheContextSeed) {
    MyState s = stateOf(startFen);
    std::vector<RootCandidate> c;
    for (int i = 0; i < 5; ++i) c.push_back(RootCandidate{10, {makeMove(8 + i, 16 + i)}});
    RecordingCtx a, b;
    a.ctxSeedRandom(7);
    b.ctxSeedRandom(7);
    GameNode na(s, a), nb(s, b);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(na.pickAmongBest(false, c), nb.pickAmongBest(false, c));
}

TEST(GameNode, TimeIsUpOnlyAfterTheLimitAndAcrossClockWrap) {
    MyState s = stateOf(startFen);
    RecordingCtx ctx;
    GameNode node(s, ctx);
    ctx.clock = 0;
    EXPECT_FALSE(node.timeIsUp(0));
    ctx.clock = 1000;
    EXPECT_FALSE(node.timeIsUp(1000));
    ctx.clock = 1001;
    EXPECT_TRUE(node.timeIsUp(1000));
    ctx.clock = INT32_MIN + 5;  // the clock wrapped past the limit
    EXPECT_TRUE(node.timeIsUp(INT32_MAX - 5));
    ctx.clock = INT32_MAX - 10;
    EXPECT_FALSE(node.timeIsUp(INT32_MIN + 10));
}

TEST(GameNode, AdvanceGenerationCyclesThroughSixteenValues) {
    MyState s = stateOf(startFen);
    s.ttable.ttGen = 0;
    MyState t = advanceGeneration(s);
    EXPECT_EQ(t.ttable.ttGen, 1u);
    t.ttable.ttGen = 15;
    EXPECT_EQ(advanceGeneration(t).ttable.ttGen, 0u);
    EXPECT_EQ(advanceGeneration(t).posStack, t.posStack);
}

TEST(GameNode, PositionDumpEndsWithTheSeparator) {
    const std::string d = positionDump(positionOf(startFen));
    EXPECT_EQ(d.substr(d.size() - 17), "================\n");
}

TEST(GameNode, EmptyStackIsAFatalError) {
    MyState s;
    s.history = historyNew();
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_THROW(node.takeBack(), EngineError);
    EXPECT_THROW(node.nodeScore(), EngineError);
    EXPECT_THROW(node.playMove(mv("e2e4"), false), EngineError);
    EXPECT_THROW(node.doNullMove(), EngineError);
}

TEST(GameNode, FailedMakeLeavesTheStackAsItWas) {
    MyState s = stateOf(startFen);
    RecordingCtx ctx;
    GameNode node(s, ctx);
    EXPECT_THROW(node.playMove(mv("e4e5"), false), EngineError);  // empty origin
    EXPECT_EQ(s.posStack.size(), 1u);
}
