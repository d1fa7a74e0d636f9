/*
 * Tests the static exchange helpers, building each position from a FEN string and naming squares
 * so every expectation can be checked by hand on a board. The helpers covered are: attacker lookup
 * with a mask of removed pieces, least-valuable-attacker choice, common attack squares, the colour
 * split, swap-list scoring, a full exchange on one square, and the sorted good and bad capture
 * lists. The later suites (runExchange, nonLosingCaptures, seeWorker) feed on the same primitives
 * tested first, with their expected gains written as piece values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Moves/BitBoards.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Moves/SEE.h"
#include "Moves/SEEExtras.h"

#include "TestSupport.h"

namespace {

// Comparable, printable copy of one capture-list entry, with squares turned into names so a
// failing comparison shows readable moves.
struct Keyed {
    int32_t key;
    std::string from;
    std::string to;
    bool operator==(const Keyed&) const = default;
};

// gtest uses this to print a Keyed when a vector comparison fails, e.g. "(-500, c4d5)".
std::ostream& operator<<(std::ostream& os, const Keyed& k) {
    return os << "(" << k.key << ", " << k.from << k.to << ")";
}

// Reads only the first n entries of the fixed-size array, so the count fields of SeeLists decide
// what is compared; stale entries past n are never seen.
std::vector<Keyed> listOf(const std::array<KeyedCapture, maxSeeCaptures>& list, int n) {
    std::vector<Keyed> r;
    for (int i = 0; i < n; ++i) r.push_back({list[i].key, squareName(list[i].from), squareName(list[i].to)});
    return r;
}

// The third argument is a mask of pieces treated as gone. Sliders behind a gone piece become
// attackers, and the gone piece itself is no longer reported: a2 hides a1 on the a-file, b2 hides
// the queen on a1 on the long diagonal, and the c3 pawn screens b2 from e5 without attacking e5
// itself.
TEST(SquareAttackers, SeesThroughRemovedPiecesOnly) {
    const MyPos rooks = positionOf("7k/8/8/8/8/8/R7/R6K w - - 0 1");
    EXPECT_EQ(squareAttackers(rooks, sq("a8"), 0), squares({"a2"}));
    EXPECT_EQ(squareAttackers(rooks, sq("a8"), squares({"a2"})), squares({"a1"}));

    const MyPos battery = positionOf("7k/8/8/8/8/8/1B6/Q6K w - - 0 1");
    EXPECT_EQ(squareAttackers(battery, sq("e5"), 0), squares({"b2"}));
    EXPECT_EQ(squareAttackers(battery, sq("e5"), squares({"b2"})), squares({"a1"}));

    const MyPos pawnScreen = positionOf("7k/8/8/8/8/2P5/1B6/7K w - - 0 1");
    EXPECT_EQ(squareAttackers(pawnScreen, sq("e5"), 0), 0u);
    EXPECT_EQ(squareAttackers(pawnScreen, sq("e5"), squares({"c3"})), squares({"b2"}));
}

// Pawns count only on their capture diagonals, for both colours at once. A pawn straight below d5
// (d4), or a black pawn beside it (e4), does not attack d5.
TEST(SquareAttackers, FindsPawnsOfBothColoursOnTheirCaptureDiagonals) {
    const MyPos p = positionOf("4k3/8/2p1p3/8/2P1P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(squareAttackers(p, sq("d5"), 0), squares({"c4", "e4", "c6", "e6"}));
    const MyPos q = positionOf("4k3/8/8/8/3Pp3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(squareAttackers(q, sq("d5"), 0), 0u);
}

// Both kings next to d4 count as attackers, while the rook standing on d4 is not its own attacker;
// masking d3 drops that king.
TEST(SquareAttackers, CountsKingsButNeverTheTargetOrRemovedPieces) {
    const MyPos p = positionOf("8/8/8/3k4/3r4/3K4/8/8 w - - 0 1");
    EXPECT_EQ(squareAttackers(p, sq("d4"), 0), squares({"d5", "d3"}));
    EXPECT_EQ(squareAttackers(p, sq("d4"), squares({"d3"})), squares({"d5"}));
}

// Candidates may belong to either colour and may be empty squares. With no piece among them the
// result is bit 0, kind Pawn, value 0. The values seen are: pawn 100, knight and bishop 325, king
// 20000. On equal value the knight beats the bishop (g1 over f1), and of two knights b1 wins over
// g1.
TEST(LeastValuableAttacker, PrefersPawnsThenKnightsThenTheLowestSquare) {
    const MyPos p = positionOf("4k3/8/8/8/3q4/2P5/8/1N2KBN1 w - - 0 1");
    struct Case {
        uint64_t candidates;
        uint64_t bit;
        Piece kind;
        int32_t value;
    };
    const std::vector<Case> cases{
        {0, 0, Pawn, 0},
        {squares({"a5", "h5"}), 0, Pawn, 0},
        {squares({"c3", "d4"}), squares({"c3"}), Pawn, 100},
        {squares({"b1", "g1"}), squares({"b1"}), Knight, 325},
        {squares({"f1", "g1"}), squares({"g1"}), Knight, 325},
        {squares({"f1", "d4"}), squares({"f1"}), Bishop, 325},
        {squares({"e1"}), squares({"e1"}), King, 20000},
    };
    for (const Case& c : cases) {
        const Attacker a = leastValuableAttacker(p, c.candidates);
        EXPECT_EQ(a.bit, c.bit);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.value, c.value);
    }
}

// The result pairs the second square with the squares the piece kind reaches from both squares.
// For example, a rook on a1 and one on c3 meet on a3 and c1, a knight from a1 and one from c1 meet
// on b3, and pawns get no common squares here.
TEST(CommonAttackSquares, GivesTheSquaresReachedFromBoth) {
    initTables();
    EXPECT_EQ(commonAttackSquares(Rook, sq("a1"), sq("a4")), std::make_pair(sq("a4"), squares({"a2", "a3"})));
    EXPECT_EQ(commonAttackSquares(Queen, sq("a1"), sq("d4")), std::make_pair(sq("d4"), squares({"b2", "c3"})));
    EXPECT_EQ(commonAttackSquares(Rook, sq("a1"), sq("c3")), std::make_pair(sq("c3"), squares({"a3", "c1"})));
    EXPECT_EQ(commonAttackSquares(Pawn, sq("a1"), sq("c3")), std::make_pair(sq("c3"), uint64_t{0}));
    EXPECT_EQ(commonAttackSquares(Knight, sq("a1"), sq("c1")), std::make_pair(sq("c1"), squares({"b3"})));
}

// The pair is (pieces of the given colour, pieces of the other colour), so swapping the colour
// swaps the two halves.
TEST(SidePieces, SplitsTheBoardByColour) {
    const MyPos p = positionOf("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_EQ(sidePieces(p, White), std::make_pair(squares({"e1", "h1"}), squares({"e8"})));
    EXPECT_EQ(sidePieces(p, Black), std::make_pair(squares({"e8"}), squares({"e1", "h1"})));
}

// Each pair is a list of gains and the value expected when either side may stop the exchange
// early; a single gain is returned as it stands.
TEST(SwapListValue, LetsEachSideStop) {
    const std::vector<std::pair<std::vector<int32_t>, int32_t>> cases{
        {{42}, 42},
        {{-225, 325}, 225},
        {{875, 100}, -875},
        {{500, 0, 500}, 500},
        {{19600, 400, 100}, 100},
        {{500, -175, 500}, 500},
    };
    for (const auto& [gains, want] : cases) EXPECT_EQ(swapListValue(gains), want);
}

// Each case starts the exchange with White's least valuable attacker. g0, the value of the piece
// on the target, is read by asking for the least valuable "attacker" among the target square
// alone. Expected results: the pawn wins a knight and loses itself (325 − 100 = 225), the queen
// wins a pawn and is lost to the recapture (−875), and in the last case the black bishop behind
// the white one is not credited, so the whole knight is kept.
TEST(RunExchange, PlaysOutTheCapturesOnOneSquare) {
    struct Case {
        const char* what;
        const char* fen;
        const char* target;
        int32_t want;
    };
    const std::vector<Case> cases{
        {"pawn takes a knight defended by a pawn", "4k3/8/4p3/3n4/2P5/8/8/4K3 w - - 0 1", "d5", 225},
        {"queen takes a pawn defended by a pawn", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d5", -875},
        {"rook battery against rook battery", "3r3k/3r4/8/8/8/8/3R4/K2R4 w - - 0 1", "d7", 500},
        {"the king declines a recapture into attack", "8/8/5k2/R3p3/8/8/8/4R2K w - - 0 1", "e5", 100},
        {"a black bishop behind the capturer comes too late", "4k3/8/8/3n4/8/1B6/b7/4K3 w - - 0 1", "d5", 325},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        const int t = sq(c.target);
        const uint64_t all = squareAttackers(p, t, 0);
        const Attacker first = leastValuableAttacker(p, all & p.white);
        const int32_t g0 = leastValuableAttacker(p, bit(t)).value;
        EXPECT_EQ(runExchange(p, t, g0, all, first.bit, first.value, 0, p.white, p.basicPos.bpblack), c.want)
            << c.what;
    }
}

// nonLosingCaptures writes (from, to) pairs into the buffer and returns the end pointer, so the
// written range is buf.data() up to end. A knight defended by a pawn still appears because
// pawn-for-knight gains, the queen on a defended pawn does not, and of two knights on one target
// only c6 is listed.
TEST(NonLosingCaptures, ListsTheLeastValuableAttackerOfEveryNonLosingTarget) {
    struct Case {
        const char* what;
        const char* fen;
        Color side;
        std::vector<SqPair> want;
    };
    const std::vector<Case> cases{
        {"undefended knight", "4k3/8/8/3n4/2P5/8/8/4K3 w - - 0 1", White, {{sq("c4"), sq("d5")}}},
        {"defended knight", "4k3/8/4p3/3n4/2P5/8/8/4K3 w - - 0 1", White, {{sq("c4"), sq("d5")}}},
        {"pawn defended against the queen", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", White, {}},
        {"rook battery", "3r3k/3r4/8/8/8/8/3R4/K2R4 w - - 0 1", White, {{sq("d2"), sq("d7")}}},
        {"two knights, the lower one", "4k3/8/2N1N3/8/3r4/8/8/4K3 w - - 0 1", White, {{sq("c6"), sq("d4")}}},
        {"nothing attacked", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", Black, {}},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        std::array<SqPair, 64> buf;
        SqPair* end = nonLosingCaptures(p, c.side, buf.data());
        EXPECT_EQ(std::vector<SqPair>(buf.data(), end), c.want) << c.what;
    }
}

// Good keys are negated gains and come first, lowest first. An undefended rook gives −500, and a
// bishop taken and retaken gives 0. Bad keys are losses. Knight takes d6, pawn retakes, bishop
// retakes: 100 − 325 + 100 = −125, giving key 125. Queen takes d6, knight retakes, rook retakes:
// 100 − 975 + 325 = −550, giving key 550. Each case runs twice: with the extra false argument the
// bad list stays empty while the good list is unchanged.
TEST(SeeWorker, SortsCapturesIntoGoodAndBadListsBestFirst) {
    struct Case {
        const char* what;
        const char* fen;
        Color side;
        std::vector<Keyed> good;
        std::vector<Keyed> bad;
    };
    const std::vector<Case> cases{
        {"nothing attacked", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", White, {}, {}},
        {"pawn and knight on an undefended rook", "k7/8/8/3r4/2P2N2/8/8/7K w - - 0 1", White,
         {{-500, "c4", "d5"}, {-500, "f4", "d5"}}, {}},
        {"knight takes a defended bishop", "k7/8/4p3/3b4/1N6/8/8/7K w - - 0 1", White, {{0, "b4", "d5"}}, {}},
        {"knight takes an undefended bishop", "k7/8/8/3b4/1N6/8/8/7K w - - 0 1", White, {{-325, "b4", "d5"}}, {}},
        {"rook takes a pawn defended by a pawn", "k7/2p5/3p4/8/8/8/8/3R3K w - - 0 1", White, {},
         {{400, "d1", "d6"}}},
        {"knight and bishop on a pawn defended by a pawn", "k7/2p5/3p4/8/4NB2/8/8/7K w - - 0 1", White, {},
         {{125, "e4", "d6"}, {125, "f4", "d6"}}},
        {"queen with a rook behind on a pawn a knight defends", "k7/5n2/3p4/8/8/3Q4/8/3R3K w - - 0 1", White, {},
         {{550, "d3", "d6"}}},
        {"equal keys keep the target order", "k7/8/8/7R/4K3/2N5/r7/7r w - - 0 1", White,
         {{-500, "h5", "h1"}, {-500, "c3", "a2"}}, {}},
        {"defended only through the capturer counts as undefended", "k7/8/8/3n4/8/3R3K/8/3r4 w - - 0 1", White,
         {{-500, "d3", "d1"}, {-325, "d3", "d5"}}, {}},
        {"a line piece behind the capturer joins on the first recapture",
         "k7/8/5n2/3n4/8/1B1R3K/8/3r4 w - - 0 1", White,
         {{-500, "b3", "d1"}, {-500, "d3", "d1"}, {0, "b3", "d5"}}, {{175, "d3", "d5"}}},
        {"an undefended king comes first", "k7/8/8/7K/8/3n4/1R6/7r w - - 0 1", Black,
         {{-20000, "h1", "h5"}, {-500, "d3", "b2"}}, {}},
        {"the other side's captures of the same position", "k7/8/8/7K/8/3n4/1R6/7r w - - 0 1", White, {}, {}},
        {"a king takes a defended piece at a loss", "k7/8/8/8/8/4p3/3p4/4K3 w - - 0 1", White,
         {}, {{19900, "e1", "d2"}}},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        SeeLists lists;
        seeWorker(p, c.side, lists);
        EXPECT_EQ(listOf(lists.good, lists.goodCount), c.good) << c.what;
        EXPECT_EQ(listOf(lists.bad, lists.badCount), c.bad) << c.what;
        SeeLists goodOnly;
        seeWorker(p, c.side, goodOnly, false);
        EXPECT_EQ(listOf(goodOnly.good, goodOnly.goodCount), c.good) << c.what;
        EXPECT_EQ(goodOnly.badCount, 0) << c.what;
    }
}

// Clearing d5 from the occupancy while the rook is still listed there leaves the board
// inconsistent; the test expects an EngineError whose message matches exactly.
TEST(SeeWorker, FailsOnATargetSquareTheBoardDoesNotHold) {
    MyPos p = positionOf("k7/8/8/3r4/2P5/8/8/7K w - - 0 1");
    p.occup &= ~bit(sq("d5"));
    SeeLists lists;
    try {
        seeWorker(p, White, lists);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "Moves\\SEE:161:11-36: Irrefutable pattern failed for pattern Busy _ pcto\n");
    }
}

}  // namespace
