/*
 * Tests the evaluation module in four groups: building the parameter state from name/value pairs,
 * turning a raw sum into a finished score, computing each item's features on concrete positions,
 * and evaluating whole positions, including the rules for positions without pawns. Every test
 * builds positions with positionOf and reads the default parameters through dflt. Feature vectors
 * hold White's counts as positive and Black's as negative. Slices of them are taken at each item's
 * first parameter, so the item table's layout ties the feature tests to the parameter tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Eval/Eval.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"

#include "TestSupport.h"

namespace {

// Copies the n features that start at index first; first + n must not run past the end of the
// features.
std::vector<int32_t> feats(const EvalFeatures& f, int first, int n) {
    return std::vector<int32_t>(f.begin() + first, f.begin() + first + n);
}

// Returns a reference to the one default state, so every test reads the same weights and no test
// builds its own.
const EvalState& dflt() { return defaultEvalState(); }

// Every default value is a whole number, so the value and weight lists are equal. An empty pair
// list must give exactly the default state.
TEST(EvalState, DefaultsHaveTheBuiltInValuesAndWeights) {
    const std::vector<double> values{1, 50, -15, 1, -15, 1, -4, 1, -12, 3, 11, 8, 9, 3, 9, 10, 55, 95, 162, 374};
    const std::vector<int32_t> weights{1, 50, -15, 1, -15, 1, -4, 1, -12, 3, 11, 8, 9, 3, 9, 10, 55, 95, 162, 374};
    EXPECT_EQ(dflt().paramValues, values);
    EXPECT_EQ(dflt().paramWeights, weights);
    EXPECT_EQ(makeEvalState({}), dflt());
}

// Items are laid out back to back: each firstParam is the sum of the earlier paramCounts, and the
// last item ends at evalParamCount. The feature tests below rely on this layout when they read,
// for example, index 9 as the last-line feature.
TEST(EvalState, ParameterNamesFollowTheItemOrder) {
    const auto& names = evalParamSpecs();
    EXPECT_EQ(names.front(), "materialDiff");
    EXPECT_EQ(names[9], "lastLinePenalty");
    EXPECT_EQ(names.back(), "passPawn7");
    int next = 0;
    for (const EvalItem& item : evalItems) {
        EXPECT_EQ(item.firstParam, next) << item.name;
        next += item.paramCount;
    }
    EXPECT_EQ(next, evalParamCount);
}

// Each case sets a single parameter and checks its value and weight. Bounds differ per parameter:
// materialDiff stays 1 whatever is given, bishopPair stops at 100, kingCenter at -100, kingOpenOwn
// at -20, while 500 is accepted for passPawn7. Weights round half to even (10.5 to 10, 57.5 to 58,
// -2.5 to -2), but the value keeps its fraction. NaN and minus infinity give 0 for kingSafe, and
// plus infinity gives 20. Names match case-sensitively, so "BishopPair" leaves the default 50.
TEST(EvalState, ClampsRoundsHalfToEvenAndIgnoresUnknownNames) {
    struct Case {
        std::string name;
        double value;
        int index;
        double wantValue;
        int32_t wantWeight;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases{
        {"materialDiff", 7, 0, 1, 1},
        {"bishopPair", 150, 1, 100, 100},
        {"kingCenter", -150, 8, -100, -100},
        {"kingOpenOwn", -25, 6, -20, -20},
        {"passPawn7", 500, 19, 500, 500},
        {"mobilityKnight", 10.5, 10, 10.5, 10},
        {"passPawn4", 57.5, 16, 57.5, 58},
        {"rookPawn", -2.5, 4, -2.5, -2},
        {"kingOpenAdv", 0.4, 7, 0.4, 0},
        {"kingSafe", nan, 5, 0, 0},
        {"kingSafe", inf, 5, 20, 20},
        {"kingSafe", -inf, 5, 0, 0},
        {"BishopPair", 20, 1, 50, 50},
        {"noSuchParam", 20, 1, 50, 50},
    };
    for (const Case& c : cases) {
        const std::vector<std::pair<std::string, double>> pairs{{c.name, c.value}};
        const EvalState st = makeEvalState(pairs);
        // Whatever the input, both lists keep all 20 entries.
        ASSERT_EQ(st.paramValues.size(), 20u);
        ASSERT_EQ(st.paramWeights.size(), 20u);
        EXPECT_EQ(st.paramValues[c.index], c.wantValue) << c.name << " " << c.value;
        EXPECT_EQ(st.paramWeights[c.index], c.wantWeight) << c.name << " " << c.value;
    }
}

// When a name repeats, the later pair overwrites the earlier one, whatever the order.
TEST(EvalState, LaterPairOfTheSameNameWins) {
    const std::vector<std::pair<std::string, double>> a{{"bishopPair", 20}, {"bishopPair", 30}};
    const std::vector<std::pair<std::string, double>> b{{"bishopPair", 30}, {"bishopPair", 20}};
    EXPECT_EQ(makeEvalState(a).paramValues[1], 30);
    EXPECT_EQ(makeEvalState(b).paramValues[1], 20);
}

// finishScore rounds to the nearest multiple of 4, with ties going upward: 2 becomes 4 and -2
// becomes 0, while 3 becomes 4 and -3 becomes -4. It clamps to ±19744, and INT32_MIN also lands on
// -19744. For Black the same result is negated.
TEST(FinishScore, ClampsRoundsToFourAndTurnsToTheSideToMove) {
    struct Case {
        int32_t raw;
        int32_t white;
    };
    const std::vector<Case> cases{{1, 0},       {2, 4},       {3, 4},          {-1, 0},         {-2, 0},
                                  {-3, -4},     {19743, 19744}, {19745, 19744}, {30000, 19744}, {-19745, -19744},
                                  {-30000, -19744}, {std::numeric_limits<int32_t>::min(), -19744}};
    for (const Case& c : cases) {
        EXPECT_EQ(finishScore(c.raw, White), c.white) << c.raw;
        EXPECT_EQ(finishScore(c.raw, Black), -c.white) << c.raw;
    }
}

// Item features of concrete positions: first feature index and the expected entries.
TEST(EvalItems, GiveTheWorkedFeaturesOfConcretePositions) {
    struct Case {
        const char* what;
        const char* fen;
        int first;
        std::vector<int32_t> want;
    };
    // Feature layout from these cases: 0 material, 1 bishop pair, 2 rooks, 3 knights and rooks
    // against pawns, 4 edge-file pawns, 5 king safety, 6 and 7 open king lines, 8 king centre, 9
    // last line, 10 to 13 mobility, 14 centre and 15 to 19 passed pawns. The start position gives
    // all zeros, since every feature there is symmetric.
    const std::vector<Case> cases{
        {"start: everything", startFen, 0, std::vector<int32_t>(20, 0)},
        {"1. Nf3: last line", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", 9, {1}},
        {"1. Nf3: mobility", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", 10, {3, 0, 1, 0}},
        {"1. e4: mobility", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 10, {1, 4, 0, 4}},
        // The d1 queen reaches b1, c1, e1-h1, d2-d8, a4-c2 and e2-h5 (20), though the h1 queen attacks e1-g1;
        // the h1 queen reaches d1-g1, h2-h8 and g2-b7 (17).
        {"queen targets covered only by the enemy queen", "k7/8/8/8/8/8/8/K2Q3q w - - 0 1", 10, {0, 0, 0, 3}},
        {"1. e4: centre", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 14, {3}},
        {"1. e4: passed pawns", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 15, {0, 0, 0, 0, 0}},
        {"bishops of one colour lose the pair", "2b1kb2/8/8/8/8/4B3/8/2B1K3 w - - 0 1", 1, {-1}},
        {"bishop pair against none", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1, {1}},
        {"two rooks against one", "r3k3/p7/8/8/8/8/P7/R3K2R w - - 0 1", 2, {0}},
        {"rooks against none", "4k3/p7/8/8/8/8/P7/R3K2R w - - 0 1", 2, {1}},
        {"knights and rooks by pawns", "r3k3/pppp4/8/8/8/8/PPPPPPPP/1N2K1N1 w - - 0 1", 3, {24}},
        {"edge-file pawns", "4k3/p7/8/8/8/7P/PP6/4K3 w - - 0 1", 4, {1}},
        {"enemy rook next to the black king", "7k/8/8/8/8/8/6R1/K7 w - - 0 1", 5, {4}},
        {"enemy rook next to the white king", "k7/6r1/8/8/8/8/8/7K w - - 0 1", 5, {-4}},
        {"king open to a bishop", "k7/7p/8/8/8/8/8/K6b w - - 0 1", 6, {7, 0}},
        {"only the bishop counts beside rooks", "k3r3/7r/8/8/8/8/8/K6b w - - 0 1", 6, {7, 0}},
        // Behind the pawns on a2 and b2 only rank 1 is open: b1 to h1, the queens' own squares included.
        {"two queens see both ways", "k7/8/8/8/8/8/PP6/K4qq1 w - - 0 1", 6, {2 * (0 + 7), 0}},
        {"pawns stop the diagonal", "k7/8/8/8/8/8/1P6/K5b1 w - - 0 1", 6, {0, 0}},
        {"bare kings on e-file", "4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", 8, {0}},
        {"black king in the corner", "k7/p7/8/8/8/8/P7/4K3 w - - 0 1", 8, {-1}},
        {"heavy pieces against a centre king", "r2q2k1/p7/8/8/8/8/P7/4K3 w - - 0 1", 8, {2}},
        {"rook and king never count on the last line", "r3k2r/p7/8/8/8/8/P7/R3K2R w - - 0 1", 9, {0}},
        {"a black bishop on rank 1 does not count", "4k3/p7/8/8/8/8/P7/b3K3 w - - 0 1", 9, {0}},
        {"an undeveloped white knight", "4k3/p7/8/8/8/8/P7/1N2K3 w - - 0 1", 9, {-1}},
        {"an undeveloped black queen", "3qk3/p7/8/8/8/8/P7/4K3 w - - 0 1", 9, {1}},
        {"white pawn on e6", "4k3/8/4P3/8/8/8/8/4K3 w - - 0 1", 15, {1, 0, 0, 1, 0}},
        {"black pawn on d2", "4k3/8/8/8/8/8/3p4/K7 w - - 0 1", 15, {-1, 0, 0, 0, -1}},
        {"black pawn on a4", "4k3/8/8/8/p7/8/8/4K3 w - - 0 1", 15, {-1, 0, -1, 0, 0}},
        {"doubled white pawns", "4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1", 15, {2, 1, 1, 0, 0}},
        {"white pawn on a2", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 15, {1, 0, 0, 0, 0}},
        {"a2 and b3 stop each other", "4k3/8/8/8/8/1p6/P7/4K3 w - - 0 1", 15, {0, 0, 0, 0, 0}},
        {"side by side on one rank", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 15, {0, -1, 1, 0, 0}},
    };
    // Each case computes all features with the default state and compares only the slice named by
    // first and want's length, so other features may take any value.
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        const EvalResult r = allItemFeatures(p, dflt());
        EXPECT_EQ(feats(r.feats, c.first, static_cast<int>(c.want.size())), c.want) << c.what;
    }
}

// allItemFeatures places every item's features at the item's first parameter, as the item table states.
TEST(EvalItems, AllItemFeaturesHoldsEachItemAtItsFirstParameter) {
    // These positions mix castling rights, an en passant square, a pawn about to promote and an
    // open king, so most items produce features that are not zero.
    const std::vector<const char*> fens{
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/4PN2/PP3PPP/RNBQKB1R w KQ - 0 9",
        "4k3/1P6/8/3pP3/8/2n5/6r1/R3K2R w KQ d6 0 1",
        "k7/8/8/8/8/8/PP6/KR3qq1 w - - 0 1",
    };
    for (const char* fen : fens) {
        const MyPos p = positionOf(fen);
        const EvalFeatures all = allItemFeatures(p, dflt()).feats;
        for (const EvalItem& item : evalItems) {
            // The item function writes its features from out[0] into an array that starts at zero,
            // so entries it leaves alone cannot hide a difference.
            EvalFeatures own{};
            item.evalItemFeats(p, own.data());
            EXPECT_EQ(feats(all, item.firstParam, item.paramCount), feats(own, 0, item.paramCount))
                << item.name << " in " << fen;
        }
    }
}

// In this position neither side has pawns, and White has two rooks against one; the correction's
// single feature is expected to be 60.
TEST(EvalItems, PawnlessCorrectionUsesMinusFivePawns) {
    const MyPos p = positionOf("r3k3/8/8/8/8/8/8/R3K2R w - - 0 1");
    int32_t out[1];
    nrCorrectionFeats(p, out);
    EXPECT_EQ(out[0], 60);
}

TEST(EvalItems, MobilityCountsEnemyPiecesUnlessAnEnemyPawnCoversThem) {
    // The c3 knight reaches a2, a4, b1, b5 (the black bishop), d1, d5 (the pawn, which no pawn covers) and e2, but
    // not e4, which the d5 pawn attacks. The b5 bishop reaches nine squares.
    const MyPos p = positionOf("k7/8/8/1b1p4/8/2N5/8/K7 w - - 0 1");
    // The entries are per piece kind, starting with knights, and Black's counts enter as
    // negatives: the black bishop's nine squares give -9.
    int32_t out[4];
    mobilityFeats(p, out);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{7, -9, 0, 0}));
}

// The score is seen from the side passed in, while the features stay in White's terms. Asking for
// the other side must negate the score exactly.
TEST(EvalPosition, ScoresOpeningPositionsFromTheSideToMove) {
    struct Case {
        const char* fen;
        int32_t score;
        std::vector<int32_t> feats;
    };
    const std::vector<Case> cases{
        {startFen, 0, std::vector<int32_t>(20, 0)},
        // Mobility 3 x 11 + 1 x 9, centre 2 x 9, last line 1 x 3: 63, rounded to 64, seen from Black.
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", -64,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 1, 0, 2, 0, 0, 0, 0, 0}},
        // Mobility 11 + 4 x 8 + 4 x 3, centre 3 x 9: 82, rounded to 84.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -84,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 4, 3, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        // Worked: after 1. Nf3 the sum is 63; finishScore rounds it to 64, and from Black's view
        // that is -64.
        const EvalResult r = evalPosition(p, sideToMove(p), dflt());
        EXPECT_EQ(r.score, c.score) << c.fen;
        EXPECT_EQ(std::vector<int32_t>(r.feats.begin(), r.feats.end()), c.feats) << c.fen;
        EXPECT_EQ(evalPosition(p, otherColor(sideToMove(p)), dflt()).score, -c.score) << c.fen;
    }
}

// Without pawns these positions skip the item sum. Each one is checked from both sides: White's
// score is negated for Black, and the features always come back all zero. A single knight, a
// single bishop or two knights give 0. For the rook and for minor pieces with a king, the score
// depends on how far the defending king stands from the edge or from the right corner.
TEST(EvalPosition, AppliesTheEndgameRulesWithoutPawns) {
    struct Case {
        const char* what;
        const char* fen;
        int32_t whiteScore;
    };
    const std::vector<Case> cases{
        {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"rook drives to the edge", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 660},
        {"rook for black drives the other way", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", -660},
        {"bishop and knight, dark corner h8", "7k/8/3K4/8/8/8/8/2B3N1 w - - 0 1", 836},
        {"bishop and knight, far from dark corners", "k7/8/2K5/8/8/8/8/2B3N1 w - - 0 1", 896},
        {"bishop and knight, light bishop, corner a8", "k7/8/2K5/8/8/8/8/3B2N1 w - - 0 1", 848},
        {"one knight", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 0},
        {"one bishop", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 0},
        {"two knights", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0},
        {"two bishops drive to the edge", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 812},
        // Two minors beside a rook still drive to a corner: d = 7, gap 2, 1150 + 200 + 49 - 4 = 1395.
        {"rook, bishop and knight drive to a corner", "k7/8/2K5/8/8/8/8/2B3NR w - - 0 1", 1396},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        for (Color side : {White, Black}) {
            const EvalResult r = evalPosition(p, side, dflt());
            EXPECT_EQ(r.score, side == White ? c.whiteScore : -c.whiteScore) << c.what;
            EXPECT_EQ(r.feats, EvalFeatures{}) << c.what;
        }
    }
}

// Black still has a bishop, so the special endgame scores do not apply here. The finished item sum
// is used as it is, but the features are reported as empty.
TEST(EvalPosition, PawnlessWithoutBareKingScoresTheItemsButReportsNoFeatures) {
    const MyPos p = positionOf("4kb2/8/8/8/8/8/8/R3K3 w - - 0 1");
    const EvalResult items = allItemFeatures(p, dflt());
    const EvalResult r = evalPosition(p, White, dflt());
    EXPECT_EQ(r.score, finishScore(items.score, White));
    EXPECT_NE(r.score, 0);
    EXPECT_EQ(r.feats, EvalFeatures{});
}

// A side without pawns that cannot mate is never scored as ahead: its positive sum becomes 0 and
// the features become empty. When that side is behind, the ordinary score and the real features
// stand.
TEST(EvalPosition, SideWithoutPawnsAndMatingMaterialCannotBeAhead) {
    // A lone knight against one pawn: the sum favours the knight's side, which cannot win.
    const MyPos knightUp = positionOf("6k1/7p/8/8/8/5N2/8/6K1 w - - 0 1");
    ASSERT_GT(allItemFeatures(knightUp, dflt()).score, 0);
    const EvalResult r = evalPosition(knightUp, White, dflt());
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.feats, EvalFeatures{});

    // Against five pawns the knight's side is behind: the ordinary score with the real features.
    const MyPos knightDown = positionOf("6k1/ppppp3/8/8/8/5N2/8/6K1 w - - 0 1");
    const EvalResult items = allItemFeatures(knightDown, dflt());
    ASSERT_LE(items.score, 0);
    // Evaluated from Black's side, to show that the finished item score follows the side asked
    // for.
    const EvalResult d = evalPosition(knightDown, Black, dflt());
    EXPECT_EQ(d.score, finishScore(items.score, Black));
    EXPECT_EQ(d.feats, items.feats);

    // Colours exchanged: Black's lone knight against a pawn, a negative sum.
    const MyPos blackKnight = positionOf("6k1/8/5n2/8/8/8/7P/6K1 b - - 0 1");
    ASSERT_LT(allItemFeatures(blackKnight, dflt()).score, 0);
    EXPECT_EQ(evalPosition(blackKnight, Black, dflt()).score, 0);

    // Knight and rook can mate: the sum stands.
    const MyPos rookToo = positionOf("6k1/7p/8/8/8/5N2/8/R5K1 w - - 0 1");
    const EvalResult k = allItemFeatures(rookToo, dflt());
    EXPECT_EQ(evalPosition(rookToo, White, dflt()).score, finishScore(k.score, White));
}

// Mating material in this table means bishop and knight, two bishops or three knights. Two knights
// or a lone bishop cannot keep the lead, which then becomes 0 with no features.
TEST(EvalPosition, SideWithoutPawnsKeepsItsLeadOnlyWithMatingMaterial) {
    struct Case {
        const char* what;
        const char* fen;
        bool canMate;
    };
    const std::vector<Case> cases{
        {"bishop and knight", "6k1/7p/8/8/8/5N2/8/2B3K1 w - - 0 1", true},
        {"two bishops", "6k1/7p/8/8/8/8/8/2B2BK1 w - - 0 1", true},
        {"three knights", "6k1/7p/8/8/8/5N2/8/1N1N2K1 w - - 0 1", true},
        {"two knights", "6k1/7p/8/8/8/5N2/8/1N4K1 w - - 0 1", false},
        {"one bishop", "6k1/7p/8/8/8/8/8/5BK1 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        const EvalResult items = allItemFeatures(p, dflt());
        ASSERT_GT(items.score, 0) << c.what;
        const EvalResult r = evalPosition(p, White, dflt());
        EXPECT_EQ(r.score, c.canMate ? finishScore(items.score, White) : 0) << c.what;
        EXPECT_EQ(r.feats, c.canMate ? items.feats : EvalFeatures{}) << c.what;
    }
}

// Three minor pieces against a bare king use the item sum rather than a special endgame score, yet
// they still report no features.
TEST(EvalPosition, ThreeMinorPiecesAgainstABareKingScoreTheItemsWithoutFeatures) {
    const MyPos p = positionOf("4k3/8/8/8/8/8/8/1NB1KB2 w - - 0 1");
    const EvalResult items = allItemFeatures(p, dflt());
    const EvalResult r = evalPosition(p, Black, dflt());
    EXPECT_EQ(r.score, finishScore(items.score, Black));
    EXPECT_EQ(r.feats, EvalFeatures{});
}

// The name must be spelled exactly as the table has it, "centerAttacs". Setting it to 18 replaces
// the default weight of 9. From White's view the score is positive even though Black is to move.
TEST(EvalPosition, WeightsComeFromTheEvaluationState) {
    // Doubling the centre weight adds 3 x 9 to the 1. e4 sum: 82 + 27 = 109, rounded to 108.
    const MyPos p = positionOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    const std::vector<std::pair<std::string, double>> pairs{{"centerAttacs", 18}};
    EXPECT_EQ(evalPosition(p, White, makeEvalState(pairs)).score, 108);
}

}  // namespace
