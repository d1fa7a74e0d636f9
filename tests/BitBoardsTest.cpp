/*
 * Tests the bitboard helpers: single-square boards, the lowest-bit scan and its table, bit counts,
 * file and rank masks, pattern tables shifted over the board, ray walks and piece values. Each
 * test checks exact boards or square lists, often over every square, so a change to any helper
 * shows at once. Out-of-range input is tested too: an empty board for a square outside 0..63, and
 * a thrown EngineError for a bad mask index.
 */
#include "Moves/BitBoards.h"
#include "Moves/BitBoardsExtras.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

// Collects the squares that bitSquares yields, in the order it yields them, so that whole lists
// can be compared.
std::vector<int> squaresOf(uint64_t b) {
    std::vector<int> v;
    for (int s : bitSquares(b)) v.push_back(s);
    return v;
}

// bit maps a square to its one-bit board and gives an empty board for any index outside 0..63,
// negative ones included.
TEST(BitBoards, BitOfASquareOutsideTheBoardIsEmpty) {
    EXPECT_EQ(bit(0), 1ULL);
    EXPECT_EQ(bit(63), 0x8000000000000000ULL);
    EXPECT_EQ(bit(64), 0ULL);
    EXPECT_EQ(bit(100), 0ULL);
    EXPECT_EQ(bit(-1), 0ULL);
}

// For an empty board lsb answers 63, the same as for a board holding only square 63, so a caller
// that must tell these apart has to test for zero first.
TEST(BitBoards, LsbFindsTheLowestSquareAndGives63ForAnEmptyBoard) {
    struct Case { uint64_t b; int sq; };
    const Case cases[] = {{0, 63}, {1, 0}, {0x8000000000000000ULL, 63}, {0x0000000000010100ULL, 8},
                          {0xFFFFFFFFFFFFFFFFULL, 0}, {0x0000100000000000ULL, 44}};
    for (const Case& c : cases) EXPECT_EQ(lsb(c.b), c.sq) << std::hex << c.b;
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(lsb(bit(s)), s);
        // ~0 << s has its lowest bit at s and every bit above it set, so the scan must ignore all
        // higher bits.
        EXPECT_EQ(lsb(~0ULL << s), s);
    }
    // At compile time the scan reads the de Bruijn table instead of the processor's instruction.
    static_assert(lsb(0) == 63 && lsb(1) == 0 && lsb(0x0000000000010100ULL) == 8 && lsb(0x8000000000000000ULL) == 63);
}

// Only the first sixteen entries are fixed here. The loop below requires every square 0..63 to
// appear somewhere in the table.
TEST(BitBoards, BitScanTableStartsAsDerivedFromTheDeBruijnMultiplier) {
    const int start[16] = {63, 0, 58, 1, 59, 47, 53, 2, 60, 39, 48, 27, 54, 33, 42, 3};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bitScanTable[i], start[i]) << i;
    std::vector<bool> seen(64, false);
    for (int v : bitScanTable) seen[v] = true;
    for (int s = 0; s < 64; ++s) EXPECT_TRUE(seen[s]) << s;
}

// popLsb returns the lowest square and clears it in the board passed by reference, so three pops
// empty a three-square board.
TEST(BitBoards, PopLsbRemovesTheSquaresLowestFirst) {
    uint64_t b = squares({5, 17, 63});
    EXPECT_EQ(popLsb(b), 5);
    EXPECT_EQ(popLsb(b), 17);
    EXPECT_EQ(popLsb(b), 63);
    EXPECT_EQ(b, 0ULL);
}

// lowestBit isolates the lowest set bit: 0xc00 holds bits 10 and 11 and yields bit 10 alone,
// 0x400. clearBits removes the second board's bits from the first.
TEST(BitBoards, LowestBitClearBitsAndCounts) {
    EXPECT_EQ(lowestBit(0), 0ULL);
    EXPECT_EQ(lowestBit(0xc00), 0x400ULL);
    EXPECT_EQ(clearBits(0xFF, 0x0F), 0xF0ULL);
    EXPECT_FALSE(exactlyOneBit(0));
    EXPECT_TRUE(exactlyOneBit(0x8000000000000000ULL));
    EXPECT_FALSE(exactlyOneBit(3));
    EXPECT_EQ(popCount(0), 0);
    EXPECT_EQ(popCount(~0ULL), 64);
    EXPECT_EQ(popCount(0x8000000000000001ULL), 2);
}

TEST(BitBoards, SquaresOfABitboardComeLowestFirst) {
    EXPECT_TRUE(squaresOf(0).empty());
    EXPECT_EQ(squaresOf(0x8000000000000001ULL), (std::vector<int>{0, 63}));
    EXPECT_EQ(squaresOf(0xF0), (std::vector<int>{4, 5, 6, 7}));
}

// The counter shows that f runs once per set square and never for an empty board. The results are
// joined, so squares 0 and 9, each moved up a rank, give 8 and 17.
TEST(BitBoards, UnionOverSquaresNeverCallsTheFunctionForAnEmptyBoard) {
    int calls = 0;
    auto f = [&calls](int s) { ++calls; return bit(s + 8); };
    EXPECT_EQ(unionOverSquares(f, 0), 0ULL);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(unionOverSquares(f, squares({0, 9})), squares({8, 17}));
    EXPECT_EQ(calls, 2);
}

TEST(BitBoards, FileAndRankMasks) {
    EXPECT_EQ(fileMask(0), 0x0101010101010101ULL);
    EXPECT_EQ(fileMask(7), 0x8080808080808080ULL);
    EXPECT_EQ(rankMask(0), 0xffULL);
    EXPECT_EQ(rankMask(7), 0xff00000000000000ULL);
    EXPECT_EQ(edgeFiles, fileMask(0) | fileMask(7));
    EXPECT_EQ(notFileA, ~fileMask(0));
    EXPECT_EQ(notFileH, ~fileMask(7));
    EXPECT_EQ(darkSquares | lightSquares, ~0ULL);
    EXPECT_EQ(darkSquares & lightSquares, 0ULL);
    EXPECT_TRUE(darkSquares & bit(0));
}

// Both masks reject indexes outside 0..7 by throwing EngineError, whose text names the index and
// the range.
TEST(BitBoards, MaskIndexOutsideTheBoardIsAFatalErrorNamingTheBounds) {
    struct Case { bool file; int i; const char* text; };
    const Case cases[] = {{true, 8, "Ix{Int}.index: Index (8) out of range ((0,7))"},
                          {false, -1, "Ix{Int}.index: Index (-1) out of range ((0,7))"}};
    for (const Case& c : cases) {
        try {
            c.file ? fileMask(c.i) : rankMask(c.i);
            ADD_FAILURE() << "no error for " << c.i;
        } catch (const EngineError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

// The centre square comes first, then the square left of it, then the rest of its rank rightwards;
// the next rank follows the same way (17, 16, 18...). The count loop requires each of the 64
// squares exactly once.
TEST(BitBoards, PatternAttacksVisitEverySquareOnceInRankOrderFromTheCentre) {
    const auto placed = patternAttacks(0x70507, 9);
    const int start[11] = {9, 8, 10, 11, 12, 13, 14, 15, 17, 16, 18};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(placed[i].square, start[i]) << i;
    std::vector<int> count(64, 0);
    for (const PlacedPattern& p : placed) {
        ASSERT_GE(p.square, 0);
        ASSERT_LT(p.square, 64);
        ++count[p.square];
    }
    for (int s = 0; s < 64; ++s) EXPECT_EQ(count[s], 1) << s;
}

// patternTable moves a pattern, given around its centre square, onto each square. It drops the
// bits that would wrap to the other edge or fall off the top or bottom. Square 36 shows the full
// eight-square ring of 0x70507; the corners keep three of those squares.
TEST(BitBoards, PatternsMovedToTheEdgesLoseWhatWouldWrap) {
    struct Case { uint64_t pattern; int centre; int sq; uint64_t expected; };
    const Case cases[] = {
        {0x70507, 9, 0, squares({1, 8, 9})},
        {0x70507, 9, 7, squares({6, 14, 15})},
        {0x70507, 9, 56, squares({48, 49, 57})},
        {0x70507, 9, 63, squares({54, 55, 62})},
        {0x70507, 9, 36, squares({27, 28, 29, 35, 37, 43, 44, 45})},
        {0xa1100110aULL, 18, 0, squares({10, 17})},
        {0xa1100110aULL, 18, 63, squares({46, 53})},
        {0xa1100110aULL, 18, 36, squares({19, 21, 26, 30, 42, 46, 51, 53})},
        {0x50000, 9, 0, squares({9})},
        {0x50000000000ULL, 49, 8, squares({1})},
    };
    for (const Case& c : cases) {
        const std::array<uint64_t, 64> t = patternTable(c.pattern, c.centre);
        EXPECT_EQ(t[c.sq], c.expected) << std::hex << c.pattern << " on " << std::dec << c.sq;
    }
    // Read as pawn captures, the two tables give nothing from the last rank in each pawn's
    // direction.
    const auto whitePawn = patternTable(0x50000, 9);
    const auto blackPawn = patternTable(0x50000000000ULL, 49);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(whitePawn[56 + s], 0ULL) << s;
        EXPECT_EQ(blackPawn[s], 0ULL) << s;
    }
}

// walkWhile writes each square reached by repeated steps while the test holds, never the start
// itself, and returns the end of what it wrote. From 60, one step north leaves the board at once,
// while seven steps south reach 52 down to 4.
TEST(BitBoards, WalkWhileStopsBeforeTheFirstFailingValueAndSkipsTheStart) {
    PlacedPattern out[16];
    const PlacedPattern start{60, 1};
    auto onBoard = [](PlacedPattern p) { return p.square <= 63; };
    EXPECT_EQ(walkWhile(stepNorth, onBoard, start, out), out);
    const PlacedPattern* end = walkWhile(stepSouth, [](PlacedPattern p) { return p.square >= 0; }, start, out);
    ASSERT_EQ(end - out, 7);
    EXPECT_EQ(out[0], (PlacedPattern{52, 0}));
    EXPECT_EQ(walkWhile(stepNorth, onBoard, PlacedPattern{70, 0}, out), out);
}

// Material is signed by colour, with black values negative; knight and bishop share 325.
TEST(BitBoards, PieceValuesAndMaterialSigns) {
    EXPECT_EQ(pieceMaterial(White, Queen), 975);
    EXPECT_EQ(pieceMaterial(Black, King), -20000);
    EXPECT_EQ(pieceValue(Knight), 325);
    EXPECT_EQ(pieceValue(Bishop), 325);
    EXPECT_EQ(pieceValue(Pawn), 100);
    EXPECT_EQ(pieceMaterial(Black, Rook), -500);
}

}  // namespace
