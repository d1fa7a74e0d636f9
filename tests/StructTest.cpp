/*
 * Exercises the board and move layer: enumeration helpers over Color and Piece, the packed
 * bitboard position with its state word, the 32-bit move word with its castling and en-passant
 * rewrites, the text forms of every record, and the wrap-around clock and integer helpers.
 * Failures are checked by the exact message of the EngineError each bad input throws, captured
 * through errorText. Positions are built by positionOf, which sets the bitboards and state word
 * directly, so each test controls exactly which squares and bits are set.
 */
#include "Struct/Struct.h"
#include "Struct/Enumerate.h"
#include "Struct/IntegerOps.h"
#include "Struct/StructExtras.h"
#include "Struct/StructText.h"
#include "Struct/StructTextExtras.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

// Runs f and returns the message of the EngineError it throws, or "<no error>" if it returns
// normally; any other exception type is not caught and fails the test.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "<no error>";
}

// Bitboard with only the bit of square s set, square 0 being the lowest bit.
constexpr uint64_t sq(int s) { return uint64_t{1} << s; }

// A record with one man placed on each given square, its occup and white boards derived the way
// the position refresh derives them.
struct Man {
    int square;
    Color color;
    Piece piece;
};

// The state word is stored as given, so tests can set the side-to-move bit, an en-passant square
// bit or clock bits directly; occup and white are then recomputed from the piece boards, which
// must already hold every man.
MyPos positionOf(std::initializer_list<Man> men, uint64_t state = 0) {
    MyPos p = emptyPos;
    for (const Man& m : men) {
        if (m.color == Black) p.basicPos.bpblack |= sq(m.square);
        if (isSlide(m.piece)) p.basicPos.bpslide |= sq(m.square);
        if (isKkrq(m.piece)) p.basicPos.bpkkrq |= sq(m.square);
        if (isDiag(m.piece)) p.basicPos.bpdiag |= sq(m.square);
    }
    p.basicPos.bpepcas = state;
    p.occup = p.basicPos.bpkkrq | p.basicPos.bpdiag;
    p.white = p.occup & ~p.basicPos.bpblack;
    return p;
}

// ---------------------------------------------------------------------------------------------

TEST(Enum, ToEnumGivesTheValueOfAnIndexAndNamesTheBadTag) {
    EXPECT_EQ(toEnum<Color>(0), White);
    EXPECT_EQ(toEnum<Color>(1), Black);
    EXPECT_EQ(toEnum<Piece>(5), King);
    struct Case {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[] { toEnum<Color>(2); }, "toEnum{Color}: tag (2) is outside of enumeration's range (0,1)"},
        {[] { toEnum<Color>(-1); }, "toEnum{Color}: tag (-1) is outside of enumeration's range (0,1)"},
        {[] { toEnum<Piece>(6); }, "toEnum{Piece}: tag (6) is outside of enumeration's range (0,5)"},
        {[] { toEnum<Piece>(-1); }, "toEnum{Piece}: tag (-1) is outside of enumeration's range (0,5)"},
    };
    // The message names the enum type, the bad tag and the valid tag range, for both too-high and
    // negative tags.
    for (const auto& c : cases) EXPECT_EQ(errorText(c.call), c.text);
}

TEST(Enum, SuccAndPredStepThroughTheOrderAndFailAtItsEnds) {
    // Successor and predecessor follow the Piece order Pawn, Knight, Bishop, Rook, Queen, King,
    // and stepping past either end throws rather than wrapping.
    EXPECT_EQ(succ(Queen), King);
    EXPECT_EQ(pred(Knight), Pawn);
    EXPECT_EQ(succ(White), Black);
    EXPECT_EQ(pred(Black), White);
    EXPECT_EQ(errorText([] { succ(King); }), "succ{Piece}: tried to take `succ' of last tag in enumeration");
    EXPECT_EQ(errorText([] { pred(Pawn); }), "pred{Piece}: tried to take `pred' of first tag in enumeration");
    EXPECT_EQ(errorText([] { succ(Black); }), "succ{Color}: tried to take `succ' of last tag in enumeration");
    EXPECT_EQ(errorText([] { pred(White); }), "pred{Color}: tried to take `pred' of first tag in enumeration");
    EXPECT_EQ(otherColor(White), Black);
    EXPECT_EQ(otherColor(Black), White);
}

TEST(Enum, PieceRangesFollowTheDeclarationOrder) {
    // A range whose low end comes after its high end has size 0, so King to Pawn is empty while
    // Pawn to King holds all six pieces.
    EXPECT_EQ(pieceRangeSize(King, Pawn), 0);
    EXPECT_EQ(pieceRangeSize(Pawn, King), 6);
    EXPECT_EQ(pieceRangeSize(Knight, Queen), 4);
    EXPECT_TRUE(pieceEnumHelper(Rook, Knight).empty());
    EXPECT_EQ(pieceEnumHelper(Bishop, Queen), (std::vector<Piece>{Bishop, Rook, Queen}));
    EXPECT_FALSE(pieceInRange(Knight, Queen, King));
    EXPECT_TRUE(pieceInRange(Knight, Queen, Knight));
    // Rook is two steps above Knight, so its index in the Knight..Queen range is 2; a piece
    // outside the range throws instead of giving a negative or too-large index.
    EXPECT_EQ(enumIndex(Knight, Queen, Rook), 2);
    EXPECT_EQ(errorText([] { enumIndex(Knight, Queen, Pawn); }), "Error in array index");
    EXPECT_EQ(enumRangeSize(White, Black), 2);
    // Queen sits three steps above Knight in the declaration order, giving 3.
    EXPECT_EQ(unsafeEnumIndex(Knight, Queen), 3);
}

TEST(Enum, ProgressionsRunToTheEndsWithoutPassingTheStop) {
    // The step is the distance between the first two values and the run stops at the last value
    // still inside the enumeration: Pawn(0), Bishop(2), Queen(4), and the next value 6 lies past
    // King.
    EXPECT_EQ(enumFromThen(Pawn, Bishop), (std::vector<Piece>{Pawn, Bishop, Queen}));
    // A negative step runs downward through every piece to Pawn.
    EXPECT_EQ(enumFromThen(King, Queen), (std::vector<Piece>{King, Queen, Rook, Bishop, Knight, Pawn}));
    // With Pawn, Bishop and stop Rook the next value would be Queen, which lies past the stop, so
    // only two values come out.
    EXPECT_EQ(enumFromThenTo(Pawn, Bishop, Rook), (std::vector<Piece>{Pawn, Bishop}));
    EXPECT_EQ(enumFromThenTo(Pawn, Bishop, Queen), (std::vector<Piece>{Pawn, Bishop, Queen}));
    // Step -2 from King gives King, Rook, Knight; the next value would lie below Pawn, the stop.
    EXPECT_EQ(enumFromThenTo(King, Rook, Pawn), (std::vector<Piece>{King, Rook, Knight}));
    EXPECT_EQ(enumFrom(Queen), (std::vector<Piece>{Queen, King}));
    EXPECT_EQ(enumFrom(White), (std::vector<Color>{White, Black}));
    // A range whose start lies above its end is empty.
    EXPECT_TRUE(enumFromTo(Black, White).empty());
    EXPECT_EQ(maximum(Rook, Knight), Rook);
    EXPECT_EQ(minimum(Rook, Knight), Knight);
}

TEST(SquareContent, EqualsOnlyTheSameContent) {
    EXPECT_EQ(Busy(White, Pawn), Busy(White, Pawn));
    EXPECT_NE(Busy(White, Pawn), Busy(Black, Pawn));
    EXPECT_NE(Busy(White, Pawn), Busy(White, Knight));
    EXPECT_NE(Busy(White, Pawn), Empty);
    // Equality ignores colour and piece when the square is not busy, so any non-busy content
    // equals Empty.
    EXPECT_EQ(Empty, (SquareContent{false, Black, Queen}));
}

TEST(FixedTable, BoundsFailureNamesThePositionAndTheBounds) {
    EXPECT_EQ(errorText([] { tableIndex(0, 1, 7); }), "Ix{Int}.index: Index (0) out of range ((1,7))");
    EXPECT_EQ(errorText([] { tableIndex(-3, 24, 39); }), "Ix{Int}.index: Index (-3) out of range ((24,39))");
    // The result is the offset from the low bound: 7 in 1..7 gives 6.
    EXPECT_EQ(tableIndex(7, 1, 7), 6);
}

TEST(PackedBoard, PieceCodeTableDecodesTheSixCodesAndRejectsTheOthers) {
    const struct {
        int code;
        Piece piece;
    } cases[] = {{1, Pawn}, {2, Knight}, {3, King}, {5, Bishop}, {6, Rook}, {7, Queen}};
    for (const auto& c : cases) {
        EXPECT_EQ(pieceCodeTab(c.code), c.piece);
        EXPECT_EQ(pieceCode(c.piece), c.code);
    }
    EXPECT_EQ(errorText([] { pieceCodeTab(0); }), "Ix{Int}.index: Index (0) out of range ((1,7))");
    EXPECT_EQ(errorText([] { pieceCodeTab(8); }), "Ix{Int}.index: Index (8) out of range ((1,7))");
    // Code 4 lies inside the table's bounds but has no entry, so it fails with a different message
    // from the out-of-range codes 0 and 8.
    EXPECT_EQ(errorText([] { pieceCodeTab(4); }), "(Array.!): undefined array element");
}

TEST(PackedBoard, SquareContentOfReadsColourAndPieceOfEverySquare) {
    const MyPos p = positionOf({{3, White, Queen},
                                {62, Black, Knight},
                                {4, White, King},
                                {60, Black, King},
                                {12, White, Pawn},
                                {51, Black, Pawn},
                                {0, White, Rook},
                                {58, Black, Bishop}});
    // The queen is marked in the slide board and the knight only in the kkrq board, so the piece
    // is recovered from which boards hold its bit.
    EXPECT_EQ(p.basicPos.bpslide & sq(3), sq(3));
    EXPECT_EQ(p.basicPos.bpkkrq & sq(62), sq(62));
    EXPECT_EQ(p.basicPos.bpdiag & sq(62), 0u);
    EXPECT_EQ(p.basicPos.bpslide & sq(62), 0u);
    const struct {
        int square;
        SquareContent content;
    } cases[] = {{3, Busy(White, Queen)}, {62, Busy(Black, Knight)}, {4, Busy(White, King)},
                 {60, Busy(Black, King)}, {12, Busy(White, Pawn)},   {51, Busy(Black, Pawn)},
                 {0, Busy(White, Rook)},  {58, Busy(Black, Bishop)}, {27, Empty},
                 {64, Empty},             {100, Empty},              {-1, Empty}};
    for (const auto& c : cases) EXPECT_EQ(squareContentOf(p, c.square), c.content) << "square " << c.square;
}

TEST(PackedBoard, StateWordReadings) {
    MyPos p = emptyPos;
    EXPECT_EQ(sideToMove(p), White);
    // Only the side-to-move bit is needed to turn the side to Black.
    p.basicPos.bpepcas = sideToMoveBit;
    EXPECT_EQ(sideToMove(p), Black);
    // The clock reads bits 8 to 15: 0x63 is 99 half moves, below the limit, while 0x64 is 100 and
    // reaches it, as does the largest value 0xFF.
    p.basicPos.bpepcas = 0x6300;
    EXPECT_FALSE(fiftyMoveReached(p));
    EXPECT_TRUE(halfMoveNonZero(p));
    p.basicPos.bpepcas = 0x6400;
    EXPECT_TRUE(fiftyMoveReached(p));
    p.basicPos.bpepcas = 0xFF00;
    EXPECT_TRUE(fiftyMoveReached(p));
    p.basicPos.bpepcas = castleBitsMask | sideToMoveBit;
    // Castling and side-to-move bits alone leave the clock at zero, so they must not be read as
    // clock bits.
    EXPECT_FALSE(halfMoveNonZero(p));
    EXPECT_EQ(castleBitsMask | sideToMoveBit, 0x9180000000000091ULL);
}

TEST(PackedBoard, HalfMoveClockStepsResetAndStopAt255) {
    // Resetting clears only the clock byte, keeping the castling and side-to-move bits.
    EXPECT_EQ(resetHalfMoveClock(0x91 | 0x2500 | sideToMoveBit), 0x91 | sideToMoveBit);
    // A clock of 5 becomes 6 and the other bits stay as they were.
    EXPECT_EQ(incHalfMoveClock(0x91 | 0x0500), 0x91u | 0x0600u);
    // A full clock must not carry into the en-passant bit of a3 (bit 16).
    const uint64_t full = castleBitsMask | 0xFF00 | sideToMoveBit;
    EXPECT_EQ(incHalfMoveClock(full), full);
    const uint64_t withEp = 0xFE00 | sq(44);
    // From 0xFE the first step gives 0xFF and the second leaves it there, with the en-passant bit
    // of square 44 untouched.
    EXPECT_EQ(incHalfMoveClock(incHalfMoveClock(withEp)), 0xFF00 | sq(44));
    // The mask keeps every bit except the clock byte at bits 8 to 15.
    EXPECT_EQ(clockClearMask, ~uint64_t{0xFF00});
}

TEST(PositionRecord, EmptyPositionHoldsNothing) {
    EXPECT_EQ(emptyPos.basicPos, (BPos{0, 0, 0, 0, 0}));
    EXPECT_EQ(emptyPos.occup | emptyPos.white | emptyPos.check | emptyPos.whAttacs | emptyPos.pinned, 0u);
    EXPECT_EQ(emptyPos.wpindirs.count, 0);
    EXPECT_EQ(emptyPos.bpindirs.count, 0);
    EXPECT_EQ(emptyPos.staticScore, 0);
    EXPECT_EQ(emptyPos.staticFeatCount, 0);
    EXPECT_FALSE(emptyPos.realMove);
    EXPECT_EQ(sideToMove(emptyPos), White);
    // Every one of the 64 squares must read Empty, not just the few tests elsewhere pick.
    for (int s = 0; s < 64; ++s) EXPECT_EQ(squareContentOf(emptyPos, s), Empty);
}

TEST(PositionRecord, EqualityComparesListsOnlyUpToTheirLength) {
    MyPos a = emptyPos;
    MyPos b = emptyPos;
    b.staticFeats[5] = 77;  // beyond the list's length: not part of the value
    b.scored = false;
    EXPECT_EQ(a, b);
    // Raising the count to 6 brings slot 5 into the list, so the 77 there now makes the records
    // differ until a has the same value.
    b.staticFeatCount = 6;
    EXPECT_NE(a, b);
    a.staticFeatCount = 6;
    a.staticFeats[5] = 77;
    EXPECT_EQ(a, b);
    a.wpindirs.count = 1;
    a.wpindirs.items[0] = {9, 0xFF};
    // A pin entry also counts once its list length covers it.
    EXPECT_NE(a, b);
}

// ---------------------------------------------------------------------------------------------

TEST(MoveWord, BuildsAndTakesApartEveryKind) {
    const struct Case {
        Move move;
        uint32_t word;
        const char* text;
        int from, to;
        bool normal, castle, enPas, promo;
    } cases[] = {
        {makeMove(12, 28), 796, "e2e4", 12, 28, true, false, false, false},
        {makeMove(0, 63), 63, "a1h8", 0, 63, true, false, false, false},
        {makePromoMove(Queen, 52, 60), 64828, "e7e8q", 52, 60, false, false, false, true},
        {makePromoMove(Knight, 52, 60), 15676, "e7e8n", 52, 60, false, false, false, true},
        {makePromoMove(Bishop, 9, 0), (1u << 14) | 0x3000 | (9 << 6), "b2a1b", 9, 0, false, false, false, true},
        {makePromoMove(Rook, 55, 63), (2u << 14) | 0x3000 | (55 << 6) | 63, "h7h8r", 55, 63, false, false, false,
         true},
        {castleWhiteShort, 4358, "e1g1", 4, 6, false, true, false, false},
        {castleWhiteLong, 20738, "e1c1", 4, 2, false, true, false, false},
        {castleBlackShort, 40766, "e8g8", 60, 62, false, true, false, false},
        {castleBlackLong, 57146, "e8c8", 60, 58, false, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.move.w, c.word) << c.text;
        EXPECT_EQ(showMove(c.move), c.text);
        EXPECT_EQ(show(c.move), c.text);
        EXPECT_EQ(moveFrom(c.move), c.from) << c.text;
        EXPECT_EQ(moveTo(c.move), c.to) << c.text;
        EXPECT_EQ(isNormalMove(c.move), c.normal) << c.text;
        EXPECT_EQ(isCastle(c.move), c.castle) << c.text;
        EXPECT_EQ(isEnPassant(c.move), c.enPas) << c.text;
        EXPECT_EQ(isPromotion(c.move), c.promo) << c.text;
        // None of these words has the tactical flag set.
        EXPECT_FALSE(moveIsTactical(c.move)) << c.text;
    }
    EXPECT_EQ(promoPiece(makePromoMove(Knight, 52, 60)), Knight);
    EXPECT_EQ(promoPiece(makePromoMove(Queen, 52, 60)), Queen);
}

TEST(MoveWord, CastlingMovesGiveTheRookOfTheirRow) {
    EXPECT_EQ(castleMove(White, true), castleWhiteShort);
    EXPECT_EQ(castleMove(White, false), castleWhiteLong);
    EXPECT_EQ(castleMove(Black, true), castleBlackShort);
    EXPECT_EQ(castleMove(Black, false), castleBlackLong);
    // Each pair is the rook's origin and target square for that castle, e.g. h1 (7) to f1 (5) for
    // white short.
    EXPECT_EQ(castleInfo(castleWhiteShort), std::make_pair(7, 5));
    EXPECT_EQ(castleInfo(castleWhiteLong), std::make_pair(0, 3));
    EXPECT_EQ(castleInfo(castleBlackShort), std::make_pair(63, 61));
    EXPECT_EQ(castleInfo(castleBlackLong), std::make_pair(56, 59));
}

TEST(MoveWord, IndexReadersIgnoreBitsSixteenAndSeventeen) {
    const uint32_t extra = 0x30000;
    // Bits 16 and 17 are set on top of the word, and both readers must still pick the index out of
    // bits 14 and 15 alone.
    EXPECT_EQ(promoPiece(Move{makePromoMove(Bishop, 9, 1).w | extra}), Bishop);
    EXPECT_EQ(castleInfo(Move{castleWhiteLong.w | extra}), std::make_pair(0, 3));
}

TEST(MoveWord, TacticalFlagChangesNeitherTextNorFields) {
    for (Move m : {makeMove(12, 28), makePromoMove(Rook, 49, 57), castleBlackLong, makeEnPasMove(33, 42, 34)}) {
        const Move t = setMoveTactical(m);
        EXPECT_TRUE(moveIsTactical(t));
        // The flag changes the word, so a flagged move never equals its plain form, while text,
        // squares, kind bits and bits 14 to 17 stay the same.
        EXPECT_NE(t, m);  // moves compare as whole words, flag included
        EXPECT_EQ(showMove(t), showMove(m));
        EXPECT_EQ(moveFrom(t), moveFrom(m));
        EXPECT_EQ(moveTo(t), moveTo(m));
        EXPECT_EQ(t.w & moveKindMask, m.w & moveKindMask);
        EXPECT_EQ((t.w >> 14) & 15, (m.w >> 14) & 15);
    }
}

TEST(MoveWord, MakePromoMoveRejectsPawnAndKing) {
    EXPECT_EQ(errorText([] { makePromoMove(Pawn, 52, 60); }), "Error in array index");
    // Only Knight, Bishop, Rook and Queen have a promotion index; Pawn and King fail the index
    // lookup.
    EXPECT_EQ(errorText([] { makePromoMove(King, 52, 60); }), "Error in array index");
}

TEST(MoveWord, CheckCastleTurnsAKingsTwoFileStepIntoTheSideToMovesCastling) {
    // Squares 3 and 4 both hold a white king so that case 3-5 also starts on a king; both
    // positions are identical except for the side-to-move bit.
    const MyPos whiteToMove = positionOf({{4, White, King}, {60, Black, King}, {3, White, King}, {7, White, Rook}});
    const MyPos blackToMove =
        positionOf({{4, White, King}, {60, Black, King}, {3, White, King}, {7, White, Rook}}, sideToMoveBit);
    const struct Case {
        const MyPos* pos;
        Move in;
        Move out;
    } cases[] = {
        {&whiteToMove, makeMove(4, 6), castleWhiteShort},
        {&whiteToMove, makeMove(4, 2), castleWhiteLong},
        {&blackToMove, makeMove(4, 6), castleBlackShort},
        {&blackToMove, makeMove(4, 2), castleBlackLong},
        {&blackToMove, makeMove(60, 62), castleBlackShort},
        {&whiteToMove, makeMove(3, 5), castleWhiteShort},   // the constant's own squares, not the given ones
        {&whiteToMove, setMoveTactical(makeMove(4, 6)), castleWhiteShort},
        {&whiteToMove, makeMove(4, 5), makeMove(4, 5)},     // one file
        {&whiteToMove, makeMove(7, 5), makeMove(7, 5)},     // a rook's two-file step
        {&whiteToMove, makeMove(20, 22), makeMove(20, 22)}, // empty origin
        {&whiteToMove, makePromoMove(Queen, 4, 6), makePromoMove(Queen, 4, 6)},  // kind not 0
    };
    for (const Case& c : cases) EXPECT_EQ(checkCastle(c.in, *c.pos), c.out) << showMove(c.in);
}

TEST(MoveWord, EnPassantRoundTripsTheCapturedPawnOnEveryTargetSquareForBothColours) {
    for (int file = 0; file < 8; ++file) {
        for (int side = -1; side <= 1; side += 2) {
            // Skips a capture from a file off the board edge.
            if (file + side < 0 || file + side > 7) continue;
            {
                // White to move: target on rank 6, capturing pawn on rank 5, captured pawn below the target.
                const int to = 40 + file;
                // from steps one file left or right of the target on the rank below it, so each
                // target is reached from both neighbouring files where they exist.
                const int from = 32 + file + side;
                const MyPos p =
                    positionOf({{from, White, Pawn}, {to - 8, Black, Pawn}, {4, White, King}, {60, Black, King}},
                               sq(to));
                const Move m = checkEnPas(makeMove(from, to), p);
                ASSERT_TRUE(isEnPassant(m)) << showMove(m);
                EXPECT_EQ(moveFrom(m), from);
                EXPECT_EQ(moveTo(m), to);
                // For White the captured pawn stands one rank below the target, at to - 8.
                EXPECT_EQ(enPasSquare(m), to - 8) << showMove(m);
                // Turning a move into en passant must not later let the castle rewrite change it.
                EXPECT_EQ(checkCastle(m, p), m);
            }
            {
                // Black to move: target on rank 3, capturing pawn on rank 4, captured pawn above the target.
                const int to = 16 + file;
                const int from = 24 + file + side;
                const MyPos p =
                    positionOf({{from, Black, Pawn}, {to + 8, White, Pawn}, {4, White, King}, {60, Black, King}},
                               sq(to) | sideToMoveBit);
                const Move m = checkEnPas(makeMove(from, to), p);
                ASSERT_TRUE(isEnPassant(m)) << showMove(m);
                EXPECT_EQ(moveFrom(m), from);
                EXPECT_EQ(moveTo(m), to);
                // For Black the captured pawn stands one rank above the target, at to + 8.
                EXPECT_EQ(enPasSquare(m), to + 8) << showMove(m);
            }
        }
    }
}

TEST(MoveWord, CheckEnPasLeavesOtherMovesUnchanged) {
    const MyPos p = positionOf({{36, White, Pawn}, {35, Black, Pawn}, {33, White, Knight}}, sq(43));
    const MyPos noEp = positionOf({{36, White, Pawn}, {35, Black, Pawn}});
    // Each call breaks exactly one condition for en passant, leaving the move as given: target not
    // the en-passant square, no en-passant bit, a mover that is not a pawn, or a move kind other
    // than 0.
    EXPECT_EQ(checkEnPas(makeMove(36, 44), p), makeMove(36, 44));       // not the en-passant square
    EXPECT_EQ(checkEnPas(makeMove(36, 43), noEp), makeMove(36, 43));    // no en-passant bit
    EXPECT_EQ(checkEnPas(makeMove(33, 43), p), makeMove(33, 43));       // a knight, not a pawn
    const Move promo = makePromoMove(Queen, 36, 43);
    EXPECT_EQ(checkEnPas(promo, p), promo);                             // kind not 0
}

TEST(MoveWord, EnPasMoveOfASquareOffRanksFourAndFiveFailsTheBoundsTest) {
    // Only a state word whose en-passant bit is on the mover's own side could hand such a square over.
    EXPECT_EQ(errorText([] { makeEnPasMove(52, 43, 51); }), "Ix{Int}.index: Index (51) out of range ((24,39))");
    const MyPos wrongSide = positionOf({{12, White, Pawn}}, sq(20));
    // White to move with the en-passant bit on 20 puts the captured square at 20 - 8 = 12, outside
    // 24..39, so the same bounds error fires.
    EXPECT_EQ(errorText([&] { checkEnPas(makeMove(12, 20), wrongSide); }),
              "Ix{Int}.index: Index (12) out of range ((24,39))");
}

TEST(MoveWord, PromoFromCharTakesTheLowerCaseLettersOnly) {
    const Move base = setMoveTactical(makeMove(52, 60));
    const struct {
        char c;
        Piece piece;
    } cases[] = {{'q', Queen}, {'r', Rook}, {'n', Knight}, {'b', Bishop}};
    // The tactical flag of base is dropped, so each result equals the plain promotion of the same
    // squares.
    for (const auto& c : cases) EXPECT_EQ(promoFromChar(c.c, base), makePromoMove(c.piece, 52, 60));
    // The exact text of the failure is compared, trailing newline included.
    const std::string chToPcText = "Struct\\Struct:(380,11)-(383,29): Non-exhaustive patterns in function chToPc\n";
    for (char bad : {'Q', 'k', 'p', 'x', ' '})
        EXPECT_EQ(errorText([&] { promoFromChar(bad, base); }), chToPcText) << bad;
}

TEST(MoveText, ListsJoinWithCommasAndKeepTheTail) {
    const std::vector<Move> none;
    const std::vector<Move> one{makeMove(12, 28)};
    const std::vector<Move> two{makeMove(12, 28), makeMove(52, 36)};
    EXPECT_EQ(showMoveList(none, "x"), "[]x");
    EXPECT_EQ(showMoveList(one, ""), "[e2e4]");
    EXPECT_EQ(showMoveList(two, " tail"), "[e2e4,e7e5] tail");
    // The span overload of showList gives the same text as showMoveList.
    EXPECT_EQ(showList(std::span<const Move>(two), ""), "[e2e4,e7e5]");
    // Moves have no parenthesized form: even precedence 11 writes the bare text.
    EXPECT_EQ(showsPrec(11, makePromoMove(Queen, 52, 60), "!"), "e7e8q!");
}

// ---------------------------------------------------------------------------------------------

TEST(TextForm, ScalarsAndSquareContentsFollowThePrecedenceRule) {
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {showsPrec(11, White, "."), "White."},
        {show(Black), "Black"},
        {show(Pawn), "Pawn"},
        {show(Knight), "Knight"},
        {show(Bishop), "Bishop"},
        {show(Rook), "Rook"},
        {show(Queen), "Queen"},
        {showsPrec(11, King, ""), "King"},
        {showsPrec(0, Empty, "!"), "Empty!"},
        {showsPrec(11, Empty, ""), "Empty"},
        {show(Busy(White, Pawn)), "Busy White Pawn"},
        {showsPrec(10, Busy(Black, Queen), ""), "Busy Black Queen"},
        {showsPrec(11, Busy(Black, Queen), "x"), "(Busy Black Queen)x"},
        {whiteStr + blackStr, "WhiteBlack"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextForm, ListsOfEveryTypeAreBracketedAndCommaSeparated) {
    const std::vector<Color> colors{White, Black};
    const std::vector<Piece> pieces{Rook};
    const std::vector<SquareContent> contents{Empty, Busy(White, King)};
    const std::vector<BPos> boards{};
    const std::vector<MyPos> positions{};
    EXPECT_EQ(showList(std::span<const Color>(colors), "t"), "[White,Black]t");
    EXPECT_EQ(showList(std::span<const Piece>(pieces), ""), "[Rook]");
    EXPECT_EQ(showList(std::span<const SquareContent>(contents), ""), "[Empty,Busy White King]");
    EXPECT_EQ(showList(std::span<const BPos>(boards), "t"), "[]t");
    EXPECT_EQ(showList(std::span<const MyPos>(positions), ""), "[]");
    // A default span is empty and writes only the brackets and tail.
    EXPECT_EQ(showList(std::span<const Color>(), "t"), "[]t");
}

TEST(TextForm, PackedBoardWritesUnsignedWords) {
    // The bitboards print as unsigned decimal, so a set top bit appears as 9223372036854775808,
    // not a negative number.
    const BPos b{0, 0x8000000000000000ULL, ~uint64_t{0}, 5, 0x9100000000000091ULL};
    const std::string body =
        "BPos {bpblack = 0, bpslide = 9223372036854775808, bpkkrq = 18446744073709551615, bpdiag = 5, "
        "bpepcas = 10448351135499550865}";
    EXPECT_EQ(show(b), body);
    EXPECT_EQ(showsPrec(10, b, ""), body);
    EXPECT_EQ(showsPrec(11, b, "."), "(" + body + ").");
    const std::vector<BPos> two{BPos{1, 2, 3, 4, 5}, BPos{}};
    EXPECT_EQ(showList(std::span<const BPos>(two), ""),
              "[BPos {bpblack = 1, bpslide = 2, bpkkrq = 3, bpdiag = 4, bpepcas = 5},"
              "BPos {bpblack = 0, bpslide = 0, bpkkrq = 0, bpdiag = 0, bpepcas = 0}]");
}

TEST(TextForm, EmptyPositionWritesAllThirtyTwoFields) {
    const std::string want =
        "MyPos {basicPos = BPos {bpblack = 0, bpslide = 0, bpkkrq = 0, bpdiag = 0, bpepcas = 0}, zobkey = 0, "
        "mater = 0, white = 0, occup = 0, kings = 0, pawns = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, "
        "whAttacs = 0, blAttacs = 0, check = 0, whPAttacs = 0, whNAttacs = 0, whBAttacs = 0, whRAttacs = 0, "
        "whQAttacs = 0, whKAttacs = 0, blPAttacs = 0, blNAttacs = 0, blBAttacs = 0, blRAttacs = 0, "
        "blQAttacs = 0, blKAttacs = 0, pinned = 0, wpindirs = [], bpindirs = [], staticScore = 0, "
        "staticFeats = [], realMove = False}";
    // Lists print from their counts, so the empty position shows empty wpindirs, bpindirs and
    // staticFeats, and the boolean prints as False.
    EXPECT_EQ(show(emptyPos), want);
    EXPECT_EQ(showsPrec(11, emptyPos, "~"), "(" + want + ")~");
}

TEST(TextForm, PositionWritesNegativeNumbersAndListsWithoutParentheses) {
    MyPos p = emptyPos;
    p.basicPos.bpepcas = 1;
    p.zobkey = ~uint64_t{0};
    p.mater = -325;
    p.knights = 2;
    p.blKAttacs = 7;
    p.wpindirs.count = 2;
    p.wpindirs.items[0] = {-9, 0x8000000000000000ULL};
    p.wpindirs.items[1] = {7, 3};
    p.bpindirs.count = 1;
    p.bpindirs.items[0] = {1, 0};
    p.staticScore = -12;
    p.staticFeatCount = 3;
    p.staticFeats[0] = -1;
    p.staticFeats[1] = 0;
    p.staticFeats[2] = 40;
    p.realMove = true;
    const std::string want =
        "MyPos {basicPos = BPos {bpblack = 0, bpslide = 0, bpkkrq = 0, bpdiag = 0, bpepcas = 1}, "
        "zobkey = 18446744073709551615, mater = -325, white = 0, occup = 0, kings = 0, pawns = 0, queens = 0, "
        "rooks = 0, bishops = 0, knights = 2, whAttacs = 0, blAttacs = 0, check = 0, whPAttacs = 0, "
        "whNAttacs = 0, whBAttacs = 0, whRAttacs = 0, whQAttacs = 0, whKAttacs = 0, blPAttacs = 0, "
        "blNAttacs = 0, blBAttacs = 0, blRAttacs = 0, blQAttacs = 0, blKAttacs = 7, pinned = 0, "
        "wpindirs = [(-9,9223372036854775808),(7,3)], bpindirs = [(1,0)], staticScore = -12, "
        "staticFeats = [-1,0,40], realMove = True}";
    // Signed fields keep their minus sign and zobkey prints unsigned, while pin pairs print as
    // parenthesized tuples inside the list and nothing else in the record gets parentheses.
    EXPECT_EQ(show(p), want);
}

// ---------------------------------------------------------------------------------------------

TEST(Clock, DeadlinesCompareAcrossTheWrapOfTheMillisecondCount) {
    constexpr int32_t maxMs = std::numeric_limits<int32_t>::max();
    constexpr int32_t minMs = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t now, deadline;
        bool reached;
    } cases[] = {
        {100, 200, false},        {200, 200, true},          {201, 200, true},
        {maxMs - 5, minMs + 5, false},  // deadline just after the wrap
        {minMs + 5, maxMs - 5, true},   // clock just after the wrap, deadline before it
        {-10, 10, false},         {10, -10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deadlineReached(c.now, c.deadline), c.reached) << c.now << " vs " << c.deadline;
    // The wrapped distance from maxMs - 5 to minMs + 5 is 11 ms; an earlier second value gives a
    // negative result.
    EXPECT_EQ(millisBetween(maxMs - 5, minMs + 5), 11);
    EXPECT_EQ(millisBetween(10, 3), -7);
}

TEST(IntegerOps, SumsWrapAroundAndDivisionsRoundDown) {
    constexpr int32_t maxI = std::numeric_limits<int32_t>::max();
    constexpr int32_t minI = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(wrapAdd(maxI, 1), minI);
    EXPECT_EQ(wrapAdd(minI, -1), maxI);
    EXPECT_EQ(wrapSub(minI, 1), maxI);
    // Negating the minimum wraps back to itself.
    EXPECT_EQ(wrapNeg(minI), minI);
    EXPECT_EQ(wrapNeg(-5), 5);
    const struct {
        int64_t a, b, q;
    } cases[] = {{7, 2, 3}, {-7, 2, -4}, {7, -2, -4}, {-7, -2, 3}, {-8, 2, -4}, {0, 5, 0}, {-1, 8, -1},
                 {static_cast<int64_t>(minI), -1, static_cast<int64_t>(maxI) + 1}};
    for (const auto& c : cases) EXPECT_EQ(floorDiv(c.a, c.b), c.q) << c.a << " / " << c.b;
}

}  // namespace
