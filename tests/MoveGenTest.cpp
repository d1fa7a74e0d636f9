// Move generation: the fixed orders the search's node counts depend on, check evasions, checkers,
// castling, the in-check and move-existence tests, pins and the killer filter.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/MoveGen.h"
#include "Moves/MoveGenExtras.h"
#include "Moves/Moves.h"
#include "Struct/StructExtras.h"

#include "TestSupport.h"

namespace {

// Constructing this object calls initTables(), and the namespace-scope instance below does so
// during static initialization, before any test body calls a generator or attack lookup.
struct Tables {
    Tables() { initTables(); }
};
const Tables tables;

// Pairs as text, "e2e4 g1f3", so that a wrong order shows at a glance.
std::string text(const SqPair* b, const SqPair* e) {
    // Joins each pair as origin name plus destination name, with one space between pairs, so an
    // empty range gives "" and expected strings can be compared directly.
    std::string r;
    for (; b != e; ++b) {
        if (!r.empty()) r += ' ';
        r += squareName(b->from) + squareName(b->to);
    }
    return r;
}

using PairGen = SqPair* (*)(const MyPos&, Color, SqPair*);

// The generator writes into a stack buffer of maxPairs entries and returns one past its last pair,
// so [buf, returned pointer) is exactly the list it produced, in its own order.
std::string gen(PairGen g, const MyPos& p, Color c) {
    SqPair buf[maxPairs];
    return text(buf, g(p, c, buf));
}

// Overload for cases given as FEN: parses with positionOf and leaves the pinned set and pin lists
// as that parse builds them.
std::string gen(PairGen g, const std::string& fen, Color c) { return gen(g, positionOf(fen), c); }

// Entries are stored in the order given; the order matters because, for a square on several pin
// lines, the first entry whose line holds it decides (see the Pins tests).
PinDirs pinList(std::initializer_list<PinDir> entries) {
    PinDirs d{};
    for (const PinDir& e : entries) d.items[d.count++] = e;
    return d;
}

// One table row: a label for failure output, the position, the side passed to the generator (which
// may differ from the FEN's side to move), and the expected pair text.
struct GenCase {
    const char* what;
    const char* fen;
    Color side;
    const char* expected;
};

void runCases(PairGen g, std::initializer_list<GenCase> cases) {
    // EXPECT rather than ASSERT, so one wrong case is reported with its label and FEN and the
    // remaining cases still run.
    for (const GenCase& c : cases) EXPECT_EQ(gen(g, c.fen, c.side), c.expected) << c.what << ": " << c.fen;
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// Quiet moves

TEST(QuietMoves, ListKnightsSlidersPushesAndKingInTheirFixedOrder) {
    // Order seen here: knights, then sliders, then pawn single pushes, then double pushes, then
    // the king; each piece's destinations ascend by square index (a1 rook: b1..g1 then a2..a8),
    // and pieces of one kind go by ascending origin. The generator reads only the pinned set, so a
    // knight pinned on the board but not marked still moves.
    runCases(genQuietMoves, {
        {"start, White", startFen, White,
         "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4"},
        {"start, Black", startFen, Black,
         "b8a6 b8c6 g8f6 g8h6 a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5"},
        {"pawn on the seventh rank pushes only by promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", White,
         "e1d1 e1f1 e1d2 e1e2 e1f2"},
        {"pawn blocked on e3", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", White, "e1d2 e1f2"},
        {"pawn blocked on e4 steps once", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", White, "e2e3 e1d1 e1f1"},
        {"pawn off its start rank steps once", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", White,
         "e3e4 e1d1 e1f1 e1d2 e1e2 e1f2"},
        {"king keeps off attacked squares", "3r3k/8/8/8/8/8/8/4K3 w - - 0 1", White, "e1f1 e1e2 e1f2"},
        {"two rooks, lower origin first", "4k3/8/8/8/8/8/4K3/R6R w - - 0 1", White,
         "a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 "
         "h1b1 h1c1 h1d1 h1e1 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 "
         "e2d1 e2e1 e2f1 e2d2 e2f2 e2d3 e2e3 e2f3"},
        {"a knight pinned in fact but not in the record moves", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", White,
         "e2c1 e2g1 e2c3 e2g3 e2d4 e2f4 e1d1 e1f1 e1d2 e1f2"},
        {"the side passed decides, against the other side's attacks", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", Black,
         "e8d8 e8f8"},
        {"sliders stop before the first man", "4k3/8/8/8/1p6/8/3B4/4K3 w - - 0 1", White,
         "d2c1 d2c3 d2e3 d2f4 d2g5 d2h6 e1d1 e1f1 e1e2 e1f2"},
    });
}

// Marking e2 as pinned removes every knight move; the king list is the same as in the unmarked
// case, where e1e2 is already absent because the knight stands there.
TEST(QuietMoves, LeaveOutEveryPieceMarkedAsPinned) {
    MyPos p = positionOf("4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
    p.pinned = squares({"e2"});
    EXPECT_EQ(gen(genQuietMoves, p, White), "e1d1 e1f1 e1d2 e1f2");
}

// ---------------------------------------------------------------------------------------------
// Captures

TEST(Captures, ComeMostValuableVictimFirstThenLeastValuableAttacker) {
    // Victim value orders first (a rook victim before a knight victim), then attacker value with
    // the king last; ties keep origin order, then destination order (a3 before h3, c3 before a6).
    // A king capture of a defended man and pawn captures onto the last rank are not listed here.
    runCases(genCaptMoves, {
        {"start position", startFen, White, ""},
        {"pawn takes before knight", "4k3/8/8/3p4/4P3/2N5/8/4K3 w - - 0 1", White, "e4d5 c3d5"},
        {"rook before bishop, whatever the squares", "4k3/8/8/3r4/b7/2N5/8/4K3 w - - 0 1", White, "c3d5 c3a4"},
        {"knights before bishops of equal value", "4k3/8/8/3p4/5N2/1B6/8/4K3 w - - 0 1", White, "f4d5 b3d5"},
        {"equal keys keep origin then destination order", "4k3/8/n6n/8/8/R1n4R/8/4K3 w - - 0 1", White,
         "a3c3 a3a6 h3c3 h3h6"},
        {"pinned in fact, listed all the same; king last", "4r2k/8/8/8/8/8/3nR3/4K3 w - - 0 1", White,
         "e2e8 e2d2 e1d2"},
        {"the king takes no defended man", "4k3/8/8/8/1b6/8/3n4/4K3 w - - 0 1", White, ""},
        {"a pawn on the seventh takes only by promotion", "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", White, ""},
        {"Black's captures", "4k3/8/8/8/8/2np4/P3P3/4K3 b - - 0 1", Black, "d3e2 c3a2 c3e2"},
    });
}

// With e2 marked pinned, the rook is dropped even for e2e8, which takes its own pinner; only the
// king's capture of d2 remains.
TEST(Captures, LeaveOutAPinnedPieceEvenAgainstItsPinner) {
    MyPos p = positionOf("4r2k/8/8/8/8/8/3nR3/4K3 w - - 0 1");
    p.pinned = squares({"e2"});
    EXPECT_EQ(gen(genCaptMoves, p, White), "e1d2");
}

TEST(Captures, FailOnAPairWithoutAVictim) {
    // Only an en-passant square could give one; no position of the engine carries such a bit.
    MyPos p = positionOf("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    // OR-ing d6 into bpepcas adds a capture target with no man on it, reached by the e5 pawn's
    // diagonal, so the generator meets a pair without a victim and throws.
    p.basicPos.bpepcas |= squares({"d6"});
    SqPair buf[maxPairs];
    try {
        genCaptMoves(p, White, buf);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        // The message is compared character for character, so any change to the text the engine
        // raises breaks this check.
        EXPECT_STREQ(e.what(), "Moves\\Board:(475,11)-(476,71)|function va");
    }
}

// ---------------------------------------------------------------------------------------------
// Promotions

TEST(Promotions, ListCapturesOriginByOriginThenPushes) {
    // For each origin, captures come before that pawn's push; with two pawns, all captures of the
    // first origin and then the second come first, and the pushes follow. Blocked pushes, own men
    // on the capture squares, and pawns of the side not passed give nothing.
    runCases(genPromoMoves, {
        {"no pawn ready", startFen, White, ""},
        {"capture before push", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", White, "a7b8 a7a8"},
        {"two pawns", "n1n1kn1n/1P4P1/8/8/8/8/8/4K3 w - - 0 1", White, "b7a8 b7c8 g7f8 g7h8 b7b8 g7g8"},
        {"no capture across the board's edge", "r5n1/7P/8/8/8/8/8/k3K3 w - - 0 1", White, "h7g8 h7h8"},
        {"blocked and own men", "2NnB2k/3P4/8/8/8/8/8/4K3 w - - 0 1", White, ""},
        {"Black", "4k3/8/8/8/8/8/4p3/3N3K b - - 0 1", Black, "e2d1 e2e1"},
        {"only the side passed", "4k3/8/8/8/8/8/4p3/3N3K b - - 0 1", White, ""},
    });
}

TEST(Promotions, LeaveOutAPawnMarkedAsPinned) {
    // In this position the f7 pawn stands on the g8 bishop's line to the d5 king; until it is
    // marked pinned, both its capture of g8 and its push are listed.
    MyPos p = positionOf("6b1/5P2/8/3K4/8/8/8/7k w - - 0 1");
    EXPECT_EQ(gen(genPromoMoves, p, White), "f7g8 f7f8");
    p.pinned = squares({"f7"});
    EXPECT_EQ(gen(genPromoMoves, p, White), "");
}

// ---------------------------------------------------------------------------------------------
// Castling

namespace {
// Four slots are enough for both wings of one side; the vector copies the range the generator
// filled.
std::vector<Move> castles(const MyPos& p, Color side) {
    Move buf[4];
    return std::vector<Move>(buf, genCastleMoves(p, side, buf));
}
}  // namespace

// Rights come from the FEN. The king must not be in check and the squares it passes must be empty
// and unattacked; b1 only has to be empty (the "b1 attacked but empty" case still allows the long
// castle). An enemy man on g1 blocks the same way an own man does.
TEST(Castling, NeedsRightsEmptySquaresAndNoAttackOnTheKingsPath) {
    struct Case {
        const char* what;
        const char* fen;
        Color side;
        std::vector<Move> expected;
    };
    const Case cases[] = {
        {"both wings", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", White, {castleWhiteShort, castleWhiteLong}},
        {"Black, both wings", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", Black, {castleBlackShort, castleBlackLong}},
        {"not out of check", "4r2k/8/8/8/8/8/8/R3K2R w KQ - 0 1", White, {}},
        {"queen side only", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", White, {castleWhiteLong}},
        {"g1 attacked", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", White, {castleWhiteLong}},
        {"f1 attacked", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", White, {castleWhiteLong}},
        {"d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", White, {castleWhiteShort}},
        {"c1 attacked", "2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", White, {castleWhiteShort}},
        {"b1 attacked but empty", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", White, {castleWhiteShort, castleWhiteLong}},
        {"b1 occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", White, {castleWhiteShort}},
        {"g1 occupied by an enemy", "4k3/8/8/8/8/8/8/R3K1nR w KQ - 0 1", White, {castleWhiteLong}},
        {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", White, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(castles(positionOf(c.fen), c.side), c.expected) << c.what;
}

TEST(Castling, TrustsTheRightsBitsAndNeedsTheKingsBit) {
    // positionOf gives no rights here because the FEN has "-", so every right below comes from the
    // bits OR-ed in by hand.
    MyPos p = positionOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    p.basicPos.bpepcas |= 0x91;  // rights without rooks: the bits are taken as proof
    EXPECT_EQ(castles(p, White), (std::vector<Move>{castleWhiteShort, castleWhiteLong}));
    // Clearing the 0x10 bit alone removes both castles, so both wings depend on it.
    p.basicPos.bpepcas &= ~uint64_t{0x10};
    EXPECT_EQ(castles(p, White), std::vector<Move>{});
}

// ---------------------------------------------------------------------------------------------
// In-check tests and checkers

TEST(InCheck, ReadsTheCheckBoardForEitherColour) {
    // sideInCheck asks about a named colour; inCheck asks about the side to move in the FEN.
    const MyPos start = positionOf(startFen);
    EXPECT_FALSE(sideInCheck(start, White));
    EXPECT_FALSE(sideInCheck(start, Black));
    EXPECT_FALSE(inCheck(start));

    const MyPos blackChecked = positionOf("4k3/8/8/8/8/8/8/4RK2 w - - 0 1");
    EXPECT_FALSE(sideInCheck(blackChecked, White));
    EXPECT_TRUE(sideInCheck(blackChecked, Black));
    EXPECT_FALSE(inCheck(blackChecked));  // White to move; only the black king stands attacked
    EXPECT_TRUE(inCheck(positionOf("4k3/8/8/8/8/8/8/4RK2 b - - 0 1")));
}

// Checkers are listed by kind, not by square: pawn, knight, bishop, rook. A queen is reported as
// QueenCheck with the line kind it checks along (Bishop for a diagonal, Rook for a rank or file).
// Every case asks about White's king.
TEST(Checkers, NameEveryPieceThatChecksInTheirKindOrder) {
    struct Case {
        const char* what;
        const char* fen;
        std::vector<CheckerKind> expected;
    };
    const Case cases[] = {
        {"pawn", "4k3/8/8/3p4/4K3/8/8/8 w - - 0 1", {NormalCheck(Pawn, sq("d5"))}},
        {"a pawn straight ahead gives no check", "4k3/8/8/4p3/4K3/8/8/8 w - - 0 1", {}},
        {"queen on a diagonal", "4k3/8/8/8/1q6/8/8/4K3 w - - 0 1", {QueenCheck(Bishop, sq("b4"))}},
        {"queen on a rank", "4k3/8/8/8/8/8/8/q3K3 w - - 0 1", {QueenCheck(Rook, sq("a1"))}},
        {"blocked bishop", "4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1", {}},
        {"rook and bishop: bishop first", "4r2k/8/8/8/1b6/8/8/4K3 w - - 0 1",
         {NormalCheck(Bishop, sq("b4")), NormalCheck(Rook, sq("e8"))}},
        {"knight and queen: knight first", "4q2k/8/8/8/8/5n2/8/4K3 w - - 0 1",
         {NormalCheck(Knight, sq("f3")), QueenCheck(Rook, sq("e8"))}},
        {"the other king is never a checker", "8/8/8/8/8/8/4k3/4K3 w - - 0 1", {}},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        CheckerKind buf[maxCheckers];
        // The buffer holds maxCheckers entries; findCheckers returns one past the last checker
        // written.
        EXPECT_EQ(std::vector<CheckerKind>(buf, findCheckers(p, White, buf)), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Check evasions

TEST(Evasions, ListCapturesKingMovesThenBlocks) {
    // Order: captures of the checker (least valuable capturer first, then by origin), then king
    // moves by destination, then blocks (pawn pushes, including a double push onto the line, then
    // pieces by kind). A king capture of an adjacent checker appears among the king moves. Squares
    // behind the king on the checking line count as attacked (no e4e3 with the rook on e8). Double
    // check leaves only king moves. En passant is never offered as an evasion. Moves onto the last
    // rank stay plain pairs with no promotion piece.
    runCases(genMoveFCheck, {
        {"the king may not step back along the rook's line", "4r2k/8/8/8/4K3/8/8/8 w - - 0 1", White,
         "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5"},
        {"knight check: captures by kind, then king moves, no blocks", "7k/3R4/8/5Q2/1N6/3n4/2P1P3/4K3 w - - 0 1",
         White, "c2d3 e2d3 b4d3 d7d3 f5d3 e1d1 e1f1 e1d2"},
        {"queen check on a diagonal: king moves, then pawn pushes and pieces onto the line",
         "7k/3R4/8/q7/8/8/1PP5/1N2K3 w - - 0 1", White, "e1d1 e1f1 e1e2 e1f2 b2b4 c2c3 b1d2 b1c3 d7d2"},
        {"double check: king moves alone", "4r2k/8/8/8/Rb6/8/8/3QK3 w - - 0 1", White, "e1f1 e1f2"},
        {"the king takes an undefended adjacent checker", "7k/8/8/8/8/8/4r3/4K3 w - - 0 1", White,
         "e1d1 e1f1 e1e2"},
        {"but not a defended one", "8/8/8/8/8/5k2/4r3/4K3 w - - 0 1", White, "e1d1 e1f1"},
        {"checkmate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", White, ""},
        {"a pawn that just stepped twice is not taken en passant", "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", White,
         "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5"},
        {"Black", "4k3/8/8/8/8/8/8/4RK2 b - - 0 1", Black, "e8d7 e8f7 e8d8 e8f8"},
        {"pawn captures and blocks onto the last rank stay plain pairs", "1r5K/P1P5/8/8/8/8/8/k7 w - - 0 1", White,
         "a7b8 c7b8 h8g7 h8h7 c7c8"},
    });
}

TEST(Evasions, LeaveOutPinnedPieces) {
    // Marking c2 and b4 removes the c2 pawn's capture and the b4 knight's capture; the other
    // capturers and the king moves keep their order.
    MyPos p = positionOf("7k/3R4/8/5Q2/1N6/3n4/2P1P3/4K3 w - - 0 1");
    p.pinned = squares({"c2", "b4"});
    EXPECT_EQ(gen(genMoveFCheck, p, White), "e2d3 d7d3 f5d3 e1d1 e1f1 e1d2");
}

TEST(Evasions, FailWhenNoPieceGivesCheck) {
    // The start position has no checker, so genMoveFCheck throws, and its message is exactly the
    // function name.
    const MyPos p = positionOf(startFen);
    SqPair buf[maxPairs];
    try {
        genMoveFCheck(p, White, buf);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "genMoveFCheck");
    }
}

// ---------------------------------------------------------------------------------------------
// Move-existence test

TEST(SideCanMove, TellsMateAndStalemateFromPositionsWithMoves) {
    // Each row asks whether the side to move in the FEN has any move: false for both checkmate and
    // stalemate, true when an evasion exists or when only captures or pinned-rook moves remain.
    struct Case {
        const char* what;
        const char* fen;
        bool expected;
    };
    const Case cases[] = {
        {"start", startFen, true},
        {"checkmate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", false},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},
        {"in check with an evasion", "4r2k/8/8/8/4K3/8/8/8 w - - 0 1", true},
        {"boxed king, blocked pawns, a rook", "k7/8/8/8/8/6pp/6PP/r5RK w - - 0 1", true},
    };
    for (const Case& c : cases) {
        const MyPos p = positionOf(c.fen);
        EXPECT_EQ(sideCanMove(p, sideToMove(p)), c.expected) << c.what;
    }
}

TEST(SideCanMove, CountsPinnedPiecesAsImmobileButTheirPawnPushes) {
    // White king h1 is boxed in by its own g1 rook and pawns; only the rook (pinned by a1 on the
    // rank) and the g2/h2 pawn captures can move.
    MyPos boxed = positionOf("k7/8/8/8/8/6pp/6PP/r5RK w - - 0 1");
    boxed.pinned = squares({"g1", "g2", "h2"});
    EXPECT_FALSE(sideCanMove(boxed, White));  // the rook's moves along its pin and the pawns' captures do not count

    MyPos capture = positionOf("k7/8/8/8/8/6pp/6PP/r5RK w - - 0 1");
    capture.pinned = squares({"g1"});
    EXPECT_TRUE(sideCanMove(capture, White));  // the free pawns' captures count

    // With h3 emptied, the pinned h2 pawn's push to h3 is enough.
    MyPos push = positionOf("k7/8/8/8/8/6p1/6PP/r5RK w - - 0 1");
    push.pinned = squares({"g1", "g2", "h2"});
    EXPECT_TRUE(sideCanMove(push, White));  // h2-h3 of a pinned pawn counts

    // e5 is blocked by e6 and every other man is marked pinned, so nothing moves until d6 is set
    // in bpepcas, and then the e5 pawn's en-passant capture counts.
    MyPos enPassant = positionOf("k7/8/4p3/4P3/8/6pp/6PP/r5RK w - - 0 1");
    enPassant.pinned = squares({"g1", "g2", "h2"});
    EXPECT_FALSE(sideCanMove(enPassant, White));
    enPassant.basicPos.bpepcas |= squares({"d6"});
    EXPECT_TRUE(sideCanMove(enPassant, White));
}

// ---------------------------------------------------------------------------------------------
// Pins

TEST(Pins, NarrowTargetsToThePinnerOrToThePinLine) {
    // The black list holds pins against White. Targets ignore their argument, and the pin line
    // d2-c3-b4 meets them at c3 and b4: pinningCapt keeps only the pinner square b4, and
    // pinningDir keeps the whole intersection c3 and b4.
    const PinDirs blackList = pinList({{sq("b4"), squares({"d2", "c3", "b4"})}});
    const PinDirs none = pinList({});
    const auto targets = [](int) { return squares({"c1", "e1", "c3", "e3", "b4", "f4", "g5", "h6"}); };
    EXPECT_EQ(pinningCapt(none, blackList, White, targets, sq("d2")), squares({"b4"}));
    EXPECT_EQ(pinningDir(none, blackList, White, targets, sq("d2")), squares({"c3", "b4"}));
    // Black consults the white list; the first entry whose line holds the square decides.
    const PinDirs whiteList = pinList({{sq("e1"), squares({"e1", "e3"})}, {sq("c1"), squares({"c1", "d2", "e3"})}});
    EXPECT_EQ(pinningCapt(whiteList, blackList, Black, targets, sq("e3")), squares({"e1"}));
    EXPECT_EQ(pinningCapt(whiteList, none, Black, targets, sq("d2")), squares({"c1"}));
    // A pinner outside the board narrows to nothing.
    const PinDirs offBoard = pinList({{64, squares({"d2"})}});
    EXPECT_EQ(pinningCapt(none, offBoard, White, targets, sq("d2")), 0u);
}

TEST(Pins, FailWhenNoPinLineHoldsTheSquare) {
    // Each call below finds no pin line holding its square (an empty list, e2 off the d2-c3-b4
    // line, or index 64), so each one throws with the name of the function called.
    const auto targets = [](int) { return uint64_t{0}; };
    const PinDirs blackList = pinList({{sq("b4"), squares({"d2", "c3", "b4"})}});
    const PinDirs none = pinList({});
    struct Case {
        const char* what;
        std::function<uint64_t()> call;
        const char* message;
    };
    const Case cases[] = {
        {"capture, empty list", [&] { return pinningCapt(blackList, none, White, targets, sq("d2")); },
         "pinningCapt"},
        {"direction, other square", [&] { return pinningDir(none, blackList, White, targets, sq("e2")); },
         "pinningDir"},
        {"square beyond the board", [&] { return pinningDir(none, blackList, White, targets, 64); }, "pinningDir"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EngineError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Quiet checks, pinned-piece captures and pinned-piece quiet moves

TEST(QuietChecks, ListQueensRooksBishopsKnightsOntoCheckSquares) {
    // Order: queen, rook, bishop, knight, each by ascending destination; only empty squares from
    // which the piece would attack the enemy king count, and a knight marked pinned drops out (the
    // last check below).
    runCases(genQuietChecks, {
        {"every kind", "8/8/4k3/3p4/8/Q2B1N2/8/1R5K w - - 0 1", White,
         "a3a6 a3d6 a3e7 b1e1 b1b6 d3f5 f3d4 f3g5"},
        {"queen only; the knight cannot reach a check", "4k3/8/8/8/8/8/8/3QK1N1 w - - 0 1", White,
         "d1e2 d1a4 d1h5 d1d7 d1d8"},
        {"no empty check square", "8/8/8/4k3/8/5P2/8/4K1N1 w - - 0 1", White, ""},
        {"Black", "1r5k/8/q2b1n2/8/3P4/4K3/8/8 b - - 0 1", Black, "a6e2 a6a3 a6d3 b8b3 b8e8 d6f4 f6g4 f6d5"},
        {"White there has only king and pawn", "1r5k/8/q2b1n2/8/3P4/4K3/8/8 b - - 0 1", White, ""},
    });
    MyPos p = positionOf("8/8/4k3/3p4/8/Q2B1N2/8/1R5K w - - 0 1");
    p.pinned = squares({"f3"});
    EXPECT_EQ(gen(genQuietChecks, p, White), "a3a6 a3d6 a3e7 b1e1 b1b6 d3f5");
}

namespace {
// The pinned set is a bitboard that replaces the parsed one; opponentPins is the list of pins the
// other colour holds, installed into that colour's record.
struct PinCase {
    const char* what;
    const char* fen;
    Color colour;
    uint64_t pinned;
    std::initializer_list<PinDir> opponentPins;
    const char* expected;
};

void runPinCases(PairGen g, std::initializer_list<PinCase> cases) {
    for (const PinCase& c : cases) {
        MyPos p = positionOf(c.fen);
        p.pinned = c.pinned;
        (c.colour == White ? p.bpindirs : p.wpindirs) = pinList(c.opponentPins);
        EXPECT_EQ(gen(g, p, c.colour), c.expected) << c.what;
    }
}
}  // namespace

// A pinned piece may take only its pinner, and only if its move pattern reaches it: a pawn takes
// an adjacent pinner diagonally, a rook cannot take a diagonal pinner, and a knight never. Pawns
// come before rooks, and lower origins first (f3 before d5). The seventh-rank pawn, with an empty
// list, gives "" rather than a throw, so it is never looked up.
TEST(PinnedCaptures, TakeOnlyThePinner) {
    EXPECT_EQ(gen(genPinnedCaptMoves, startFen, White), "");
    runPinCases(genPinnedCaptMoves, {
        {"bishop takes its pinner", "7k/8/8/8/1b6/8/3B4/4K3 w - - 0 1", White, squares({"d2"}),
         {{sq("b4"), squares({"d2", "c3", "b4"})}}, "d2b4"},
        {"pawn takes its adjacent pinner", "7k/8/8/8/8/2b5/3P4/4K3 w - - 0 1", White, squares({"d2"}),
         {{sq("c3"), squares({"d2", "c3"})}}, "d2c3"},
        {"pawn cannot reach a distant pinner", "7k/8/8/8/1b6/8/3P4/4K3 w - - 0 1", White, squares({"d2"}),
         {{sq("b4"), squares({"d2", "c3", "b4"})}}, ""},
        {"a pawn on the seventh is no candidate", "7b/6P1/8/8/8/8/8/K6k w - - 0 1", White, squares({"g7"}),
         {}, ""},
        {"knight never", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", White, squares({"e2"}),
         {{sq("e8"), squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})}}, ""},
        {"rook pinned on a diagonal", "7k/8/8/8/1b6/8/3R4/4K3 w - - 0 1", White, squares({"d2"}),
         {{sq("b4"), squares({"d2", "c3", "b4"})}}, ""},
        {"Black rook", "4k3/8/8/4r3/8/8/4R3/K7 b - - 0 1", Black, squares({"e5"}),
         {{sq("e2"), squares({"e2", "e3", "e4", "e5", "e6", "e7"})}}, "e5e2"},
        {"pawns before rooks", "4r2k/8/8/8/4R3/2b5/3P4/4K3 w - - 0 1", White, squares({"d2", "e4"}),
         {{sq("c3"), squares({"d2", "c3"})}, {sq("e8"), squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})}},
         "d2c3 e4e8"},
        {"lower origin first", "b6k/8/8/3B4/4K3/5B2/8/7b w - - 0 1", White, squares({"f3", "d5"}),
         {{sq("h1"), squares({"f3", "g2", "h1"})}, {sq("a8"), squares({"d5", "c6", "b7", "a8"})}}, "f3h1 d5a8"},
    });
}

TEST(PinnedCaptures, FailWhenThePinListMissesAPinnedPiece) {
    // d2 is marked pinned but the pin list holds no line for it, so the lookup fails and
    // EngineError escapes.
    MyPos p = positionOf("7k/8/8/8/1b6/8/3B4/4K3 w - - 0 1");
    p.pinned = squares({"d2"});
    SqPair buf[maxPairs];
    EXPECT_THROW(genPinnedCaptMoves(p, White, buf), EngineError);
}

// A pinned piece moves only along its pin line, never onto its pinner (that capture belongs to the
// capture generator). Pawns come before rooks, destinations ascending. Rows with an empty list
// that still give "" show which pieces are never looked up: seventh-rank pawns and pinned men of
// the other colour.
TEST(PinnedQuietMoves, StayOnThePinLine) {
    EXPECT_EQ(gen(genPinnedQuietMoves, startFen, Black), "");
    const uint64_t eFile = squares({"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"});
    runPinCases(genPinnedQuietMoves, {
        {"pawn pinned along its file", "4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1", White, squares({"e2"}),
         {{sq("e8"), eFile}}, "e2e3 e2e4"},
        {"blocked pawn", "4r2k/8/8/8/8/4n3/4P3/4K3 w - - 0 1", White, squares({"e2"}), {{sq("e8"), eFile}}, ""},
        {"rook on a rank, never onto its pinner", "7k/8/8/8/8/8/8/r2R2K1 w - - 0 1", White, squares({"d1"}),
         {{sq("a1"), squares({"a1", "b1", "c1", "d1", "e1", "f1"})}}, "d1b1 d1c1 d1e1 d1f1"},
        {"pawns before rooks", "4r2k/8/8/8/4R3/8/3P4/3rK3 w - - 0 1", White, squares({"d2", "e4"}),
         {{sq("e8"), eFile}, {sq("d1"), squares({"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"})}},
         "d2d3 d2d4 e4e2 e4e3 e4e5 e4e6 e4e7"},
        {"a pawn on the seventh is never looked up", "7k/4P3/8/8/8/8/8/4K3 w - - 0 1", White, squares({"e7"}), {},
         ""},
        {"other colour's pinned pieces are ignored", "4r2k/8/8/8/8/8/4P3/4K3 b - - 0 1", Black, squares({"e2"}), {},
         ""},
    });
}

TEST(PinnedQuietMoves, FailWhenThePinListMissesAPinnedPiece) {
    // d1 is marked pinned with no matching pin entry; the message names pinningDir, the lookup
    // this generator uses.
    MyPos p = positionOf("7k/8/8/8/8/8/8/r2R2K1 w - - 0 1");
    p.pinned = squares({"d1"});
    SqPair buf[maxPairs];
    try {
        genPinnedQuietMoves(p, White, buf);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "pinningDir");
    }
}

// ---------------------------------------------------------------------------------------------
// Origin-square test

TEST(OriginSquareTest, AcceptsOnlyOrdinaryMovesOfTheSideToMove) {
    // originSquareTest accepts a move when the origin holds a man of the side to move and the
    // destination fits that man's pattern on this board. Pins are not checked (e2c3 exposes the
    // king and passes). A pawn's diagonal is accepted even onto an empty square. Castles are
    // rejected. A promotion move and a move with the tactical flag set are accepted. A slider must
    // have a clear path (a1a5 is stopped by a4).
    struct Case {
        const char* fen;
        Move move;
        bool expected;
    };
    const char* const pawnE2 = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    const char* const pawnE4 = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
    const Case cases[] = {
        {startFen, makeMove(sq("e3"), sq("e4")), false},                  // empty origin
        {startFen, makeMove(sq("e7"), sq("e5")), false},                  // the other side's man
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", makeMove(sq("e7"), sq("e5")), true},
        {startFen, makeMove(sq("d1"), sq("d2")), false},                  // own man on the destination
        {startFen, makeMove(sq("e2"), sq("e2")), false},
        {pawnE2, makeMove(sq("e2"), sq("e3")), true},
        {pawnE2, makeMove(sq("e2"), sq("e4")), true},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", makeMove(sq("e2"), sq("e3")), false},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", makeMove(sq("e2"), sq("e4")), false},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", makeMove(sq("e3"), sq("e5")), false},
        {pawnE4, makeMove(sq("e4"), sq("e3")), false},                     // backwards
        {pawnE4, makeMove(sq("e4"), sq("f4")), false},                     // sideways
        {pawnE4, makeMove(sq("e4"), sq("d5")), true},                      // capture
        {pawnE4, makeMove(sq("e4"), sq("f5")), true},                      // onto an empty square of the pattern
        {pawnE4, makeMove(sq("e4"), sq("d3")), false},
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", makeMove(sq("a1"), sq("a4")), true},
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", makeMove(sq("a1"), sq("a5")), false},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", makeMove(sq("d1"), sq("h5")), true},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", makeMove(sq("d1"), sq("a1")), true},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", makeMove(sq("d1"), sq("c3")), false},
        {startFen, makeMove(sq("b1"), sq("c3")), true},                   // a knight jumps
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", castleWhiteShort, false},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", makeMove(sq("e1"), sq("f1")), true},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", makePromoMove(Queen, sq("a7"), sq("a8")), true},
        {pawnE2, setMoveTactical(makeMove(sq("e2"), sq("e4"))), true},
        {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", makeMove(sq("e2"), sq("c3")), true},  // exposes the king all the same
        {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", makeMove(sq("e2"), sq("e1")), true},
        {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", makeMove(sq("e2"), sq("e3")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(originSquareTest(positionOf(c.fen), c.move), c.expected) << c.fen << " " << showMove(c.move);
}
