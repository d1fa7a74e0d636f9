/*
 * Checks the slider lookup tables that initTables builds: the stored multipliers and shifts, the
 * relevant-occupancy masks, the per-square block starts, and the entry lists, and compares rook,
 * bishop and queen lookups against an independent ray walk on random boards and on every subset of
 * each mask. It also covers the leaper and pawn attack sets, the lowest-first square enumerations,
 * the pawn push generators and pair helpers, and how genSliderTables behaves when indices clash.
 * The fixture initializes the tables once per suite.
 */
#include "Moves/Moves.h"
#include "Moves/MovesExtras.h"
#include "Moves/BitBoardsExtras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestSupport.h"

namespace {

// Independent reference: step square by square while the file moves by at most one.
uint64_t referenceAttacks(int sq, uint64_t occ, const int (&dirs)[4]) {
    // Walks each direction until it leaves the board or wraps: a step whose file changes by more
    // than one has crossed an edge, e.g. 7 + 1 = 8 changes the file from 7 to 0, so it stops. The
    // first occupied square is included and ends that ray.
    uint64_t att = 0;
    for (int d : dirs) {
        int s = sq;
        while (true) {
            const int next = s + d;
            if (next < 0 || next > 63) break;
            const int fileStep = next % 8 - s % 8;
            if (fileStep > 1 || fileStep < -1) break;
            att |= uint64_t{1} << next;
            if (occ & (uint64_t{1} << next)) break;
            s = next;
        }
    }
    return att;
}
// +1/-1 move along a rank and +8/-8 along a file; the diagonals in the next line are ±9 and ±7,
// whose wraps the file check catches (7 + 9 = 16 jumps from file 7 to file 0).
constexpr int rookDirs[4] = {1, 8, -1, -8};
constexpr int bishopDirs[4] = {9, 7, -9, -7};

class MovesTest : public ::testing::Test {
protected:
    // Runs once before the first test of this suite, so every TEST_F below reads filled tables.
    static void SetUpTestSuite() { initTables(); }
};

// Index bits are 64 minus the shift: rook corners use 52, giving 12 bits, which matches the 12
// squares of rookMasks[0]; bishop square 27 uses 55, giving 9 bits, which matches the 9 squares of
// bishopMasks[27]. No multiplier may be zero.
TEST_F(MovesTest, StoredMagicNumbersAndShifts) {
    EXPECT_EQ(rookMagics[0], 0x0080004000976080ULL);
    EXPECT_EQ(rookMagics[1], 0x1040400010002000ULL);
    EXPECT_EQ(bishopMagics[0], 0x001024B002420160ULL);
    EXPECT_EQ(bishopMagics[1], 0x1008080140420021ULL);
    EXPECT_EQ(bishopMagics[63], 0x0010140848044010ULL);
    for (int s : {0, 7, 56, 63}) EXPECT_EQ(rookShifts[s], 52) << s;
    EXPECT_EQ(rookShifts[1], 53);
    EXPECT_EQ(rookShifts[8], 53);
    EXPECT_EQ(rookShifts[9], 54);
    EXPECT_EQ(rookShifts[27], 54);
    EXPECT_EQ(bishopShifts[0], 58);
    EXPECT_EQ(bishopShifts[1], 59);
    EXPECT_EQ(bishopShifts[9], 59);
    EXPECT_EQ(bishopShifts[18], 57);
    EXPECT_EQ(bishopShifts[45], 57);
    for (int s : {27, 28, 35, 36}) EXPECT_EQ(bishopShifts[s], 55) << s;
    for (int s = 0; s < 64; ++s) {
        EXPECT_NE(rookMagics[s], 0ULL);
        EXPECT_NE(bishopMagics[s], 0ULL);
    }
}

// Index = (occupancy * multiplier) >> shift. An empty occupancy always gives 0, and a full mask
// must land inside its block, e.g. 3963 < 4096 for a rook corner and 943 < 1024 for rook square
// 27.
TEST_F(MovesTest, MagicIndicesOfFullMasks) {
    struct Case { bool rook; int sq; uint64_t occ; int32_t index; };
    const Case cases[] = {
        {true, 0, 0, 0},
        {true, 0, rookMasks[0], 3963},
        {true, 63, rookMasks[63], 3999},
        {true, 27, rookMasks[27], 943},
        {false, 27, bishopMasks[27], 383},
        {false, 0, bishopMasks[0], 59},
        {false, 63, bishopMasks[63], 47},
    };
    for (const Case& c : cases) {
        const uint64_t magic = c.rook ? rookMagics[c.sq] : bishopMagics[c.sq];
        const int shift = c.rook ? rookShifts[c.sq] : bishopShifts[c.sq];
        EXPECT_EQ(static_cast<int32_t>((c.occ * magic) >> shift), c.index) << c.rook << " " << c.sq;
    }
}

// Each ray's last square is left out because a man there cannot change the attack set; for rooks
// only the ray ends are dropped (rookMasks[0] lacks 7 and 56), while bishop masks avoid the whole
// border.
TEST_F(MovesTest, RelevantMasksLeaveOutTheSquareAndTheLastSquareOfEachRay) {
    EXPECT_EQ(rookMasks[0], squares({1, 2, 3, 4, 5, 6, 8, 16, 24, 32, 40, 48}));
    EXPECT_EQ(rookMasks[27], squares({11, 19, 25, 26, 28, 29, 30, 35, 43, 51}));
    EXPECT_EQ(bishopMasks[0], squares({9, 18, 27, 36, 45, 54}));
    EXPECT_EQ(bishopMasks[27], squares({9, 13, 18, 20, 34, 36, 41, 45, 54}));
    const uint64_t border = fileMasks[0] | fileMasks[7] | rankMasks[0] | rankMasks[7];
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(popCount(rookMasks[s]), rookBits[s]) << s;
        EXPECT_EQ(popCount(bishopMasks[s]), bishopBits[s]) << s;
        EXPECT_EQ(rookMasks[s] & bit(s), 0ULL);
        EXPECT_EQ(bishopMasks[s] & (bit(s) | border), 0ULL) << s;
        EXPECT_EQ(relevantMask(true, s), rookMasks[s]);
        EXPECT_EQ(relevantMask(false, s), bishopMasks[s]);
    }
}

// Each square's list must have exactly 2^bits entries, with entry i holding index i, so the list
// covers its block with no gap and no repeat.
TEST_F(MovesTest, EveryEntryListFillsItsBlockWithDistinctIndices) {
    for (int s = 0; s < 64; ++s) {
        for (bool rook : {true, false}) {
            const std::vector<RayEntry> list = rook ? rookRays(s) : bishopRays(s);
            const int bits = rook ? rookBits[s] : bishopBits[s];
            ASSERT_EQ(list.size(), size_t{1} << bits) << rook << " " << s;
            for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].index, static_cast<int32_t>(i));
        }
    }
}

// Starts are running sums of block sizes: rook square 0 takes 4096 (12 bits) and square 1 takes
// 2048, giving 6144; the totals are 102400 rook and 5248 bishop entries.
TEST_F(MovesTest, BlockStartsFollowTheBlockSizes) {
    EXPECT_EQ(rookAttackStarts[0], 0);
    EXPECT_EQ(rookAttackStarts[1], 4096);
    EXPECT_EQ(rookAttackStarts[2], 6144);
    EXPECT_EQ(rookAttackStarts[3], 8192);
    EXPECT_EQ(rookAttackStarts[63], 98304);
    EXPECT_EQ(rookAttackStarts[64], 102400);
    EXPECT_EQ(bishopAttackStarts[1], 64);
    EXPECT_EQ(bishopAttackStarts[2], 96);
    EXPECT_EQ(bishopAttackStarts[3], 128);
    EXPECT_EQ(bishopAttackStarts[63], 5184);
    EXPECT_EQ(bishopAttackStarts[64], 5248);
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(rookAttackStarts[s + 1] - rookAttackStarts[s], 1 << rookBits[s]);
        EXPECT_EQ(bishopAttackStarts[s + 1] - bishopAttackStarts[s], 1 << bishopBits[s]);
    }
}

TEST_F(MovesTest, NoDatabaseEntryIsEmpty) {
    for (uint64_t e : rookAttackTable) ASSERT_NE(e, 0ULL);
    for (uint64_t e : bishopAttackTable) ASSERT_NE(e, 0ULL);
    // Unlike the mask, the attack entry for an empty board includes the edge squares 7 and 56.
    EXPECT_EQ(rookAttackTable[0], squares({1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 40, 48, 56}));
    EXPECT_EQ(bishopAttackTable[0], squares({9, 18, 27, 36, 45, 54, 63}));
}

TEST_F(MovesTest, SliderAttacksMatchARayWalkOnRandomOccupancies) {
    // A fixed seed keeps the boards the same on every run. Occupancies cycle through three
    // densities: an AND of three draws (sparse), an AND of two, and an OR of two (dense).
    SplitMix64 rng{20240607};
    for (int sq = 0; sq < 64; ++sq) {
        for (int i = 0; i < 2000; ++i) {
            // Mix sparse and dense boards: AND or OR of two draws.
            const uint64_t a = rng.next(), b = rng.next();
            const uint64_t occ = (i % 3 == 0) ? (a & b & rng.next()) : (i % 3 == 1 ? a & b : a | b);
            const uint64_t r = referenceAttacks(sq, occ, rookDirs);
            const uint64_t bi = referenceAttacks(sq, occ, bishopDirs);
            ASSERT_EQ(rookAttacks(sq, occ), r) << sq << " " << std::hex << occ;
            ASSERT_EQ(bishopAttacks(sq, occ), bi) << sq << " " << std::hex << occ;
            ASSERT_EQ(queenAttacks(sq, occ), r | bi);
            // Adding the slider's own square to the occupancy must not change its attacks.
            ASSERT_EQ(rookAttacks(sq, occ | bit(sq)), r);
            ASSERT_EQ(bishopAttacks(sq, occ | bit(sq)), bi);
        }
    }
}

TEST_F(MovesTest, SliderAttacksMatchARayWalkOnEverySubsetOfTheMask) {
    for (int sq = 0; sq < 64; ++sq) {
        uint64_t occ = 0;
        do {
            ASSERT_EQ(rookAttacks(sq, occ), referenceAttacks(sq, occ, rookDirs)) << sq;
            // (occ - mask) & mask steps through every subset of the mask and returns to 0 after
            // the last, which ends the loop; the bishop loop below then starts from that 0.
            occ = (occ - rookMasks[sq]) & rookMasks[sq];
        } while (occ);
        do {
            ASSERT_EQ(bishopAttacks(sq, occ), referenceAttacks(sq, occ, bishopDirs)) << sq;
            occ = (occ - bishopMasks[sq]) & bishopMasks[sq];
        } while (occ);
    }
}

TEST_F(MovesTest, SliderLookupsOnKnownBoards) {
    EXPECT_EQ(rookAttacks(0, 0ULL), squares({1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 40, 48, 56}));
    EXPECT_EQ(bishopAttacks(0, 0ULL), squares({9, 18, 27, 36, 45, 54, 63}));
    EXPECT_EQ(queenAttacks(0, 0ULL), rookAttacks(0, 0ULL) | bishopAttacks(0, 0ULL));
    EXPECT_EQ(rookAttacks(27, squares({43, 29})), squares({3, 11, 19, 24, 25, 26, 28, 29, 35, 43}));
    EXPECT_TRUE(rookAttacks(8, ~0ULL) & bit(0));
    // On a full board only the first square of each ray is attacked, so a corner rook sees just 1
    // and 8.
    EXPECT_EQ(rookAttacks(0, ~0ULL), squares({1, 8}));
    EXPECT_EQ(sliderAttacks(rookSlMoves, 27, squares({43, 29})), rookAttacks(27, squares({43, 29})));
    EXPECT_EQ(sliderAttacks(bishopSlMoves, 0, 0), bishopAttacks(0, 0ULL));
}

TEST_F(MovesTest, PieceAttacksByKind) {
    // pieceAttacks gives nothing for a pawn on any square; pawn attacks depend on colour and come
    // from pawnAttacks.
    for (int s = 0; s < 64; ++s) EXPECT_EQ(pieceAttacks(s, Pawn, 0x1234), 0ULL);
    // King and knight attacks ignore occupancy: a full board still gives every square in the
    // pattern.
    EXPECT_EQ(pieceAttacks(2, King, ~0ULL), squares({1, 3, 9, 10, 11}));
    EXPECT_EQ(pieceAttacks(3, Knight, ~0ULL), squares({9, 13, 18, 20}));
    EXPECT_EQ(pieceAttacks(27, Rook, 0), rookAttacks(27, 0ULL));
    EXPECT_EQ(pieceAttacks(27, Bishop, 0), bishopAttacks(27, 0ULL));
    EXPECT_EQ(pieceAttacks(27, Queen, 0), queenAttacks(27, 0ULL));
    EXPECT_EQ(kingAttacks[9], 0x70507ULL);
    EXPECT_EQ(knightAttacks[18], 0xA1100110AULL);
    EXPECT_EQ(kingAttacksAt(0), squares({1, 8, 9}));
    EXPECT_EQ(knightAttacksAt(63), squares({46, 53}));
}

TEST_F(MovesTest, TablesAreReady) { EXPECT_EQ(tablesReady(), 1); }

// Pawns attack one rank ahead by colour, and on the last rank for their colour they attack
// nothing; edge-file pawns attack a single square.
TEST_F(MovesTest, PawnAttacksPointForwardAndStayOnTheBoard) {
    struct Case { Color c; int sq; uint64_t expected; };
    const Case cases[] = {
        {White, 8, 0x20000}, {White, 15, 0x400000}, {White, 60, 0}, {Black, 4, 0},
        {Black, 48, 0x0000020000000000ULL}, {White, 0, 0x200}, {White, 1, 0x500}, {White, 7, 0x4000},
        {Black, 56, 0x0002000000000000ULL}, {Black, 60, 0x0028000000000000ULL}, {White, 28, squares({35, 37})},
    };
    for (const Case& c : cases) EXPECT_EQ(pawnAttacks(c.c, c.sq), c.expected) << c.c << " " << c.sq;
}

// Collects the squares in the range's iteration order, so the test can check that order.
std::vector<int> enumerate(SquareRange r) {
    std::vector<int> v;
    for (int s : r) v.push_back(s);
    return v;
}

TEST_F(MovesTest, SquareEnumerationsComeLowestFirst) {
    EXPECT_TRUE(enumerate(bbToSquaresW(0)).empty());
    EXPECT_EQ(enumerate(bbToSquaresW(0x8000000000000001ULL)), (std::vector<int>{0, 63}));
    EXPECT_EQ(enumerate(bbToSquaresB(0xF0)), (std::vector<int>{4, 5, 6, 7}));
}

// Each wrapper gives the push generator a 64-pair buffer and copies the range it filled.
std::vector<SqPair> singles(Color c, uint64_t pawns, uint64_t occ) {
    SqPair buf[64];
    return std::vector<SqPair>(buf, pawnSinglePushes(c, pawns, occ, buf));
}
std::vector<SqPair> doubles(Color c, uint64_t pawns, uint64_t occ) {
    SqPair buf[64];
    return std::vector<SqPair>(buf, pawnDoublePushes(c, pawns, occ, buf));
}
// Builds the pair (to + offset, to) for each destination; the offset is -8 or -16 for White and +8
// or +16 for Black.
std::vector<SqPair> pairsOffset(std::initializer_list<int> tos, int offset) {
    std::vector<SqPair> v;
    for (int t : tos) v.push_back({t + offset, t});
    return v;
}

TEST_F(MovesTest, SinglePushesSkipBlockedPawnsAndComeByDestination) {
    // The pawn on 12 is blocked by 20 and is skipped; the others come out in ascending destination
    // order. Pawns on the last rank for their colour give none.
    EXPECT_EQ(singles(White, 0xFF00, 0xFF00 | bit(20)), pairsOffset({16, 17, 18, 19, 21, 22, 23}, -8));
    EXPECT_EQ(singles(Black, 0x00FF000000000000ULL, 0x00FF000000000000ULL | bit(43)),
              pairsOffset({40, 41, 42, 44, 45, 46, 47}, 8));
    EXPECT_TRUE(singles(White, rankMasks[7], 0).empty());
    EXPECT_TRUE(singles(Black, rankMasks[0], 0).empty());
    EXPECT_EQ(singles(White, bit(52), 0), pairsOffset({60}, -8));
}

TEST_F(MovesTest, DoublePushesNeedTheStartRankAndTwoEmptySquares) {
    EXPECT_EQ(doubles(White, 0xFF00, 0xFF00 | bit(20)), pairsOffset({24, 25, 26, 27, 29, 30, 31}, -16));
    EXPECT_EQ(doubles(Black, 0x00FF000000000000ULL, 0x00FF000000000000ULL | bit(35)),
              pairsOffset({32, 33, 34, 36, 37, 38, 39}, 16));
    EXPECT_TRUE(doubles(White, bit(20) | bit(50), 0).empty());
    EXPECT_TRUE(doubles(Black, bit(40) | bit(12), 0).empty());
    // A pawn on its start rank with the double-step square occupied gives no pair, even though the
    // first square is empty.
    EXPECT_EQ(doubles(White, bit(12), bit(12) | bit(28)), std::vector<SqPair>{});
}

// Targets are the empty squares a pawn can push to: both steps from the start rank, one step
// otherwise, and none when the first square is blocked or the pawn stands on the last rank for its
// colour.
TEST_F(MovesTest, PushTargetsOfOnePawn) {
    struct Case { int sq; Color c; uint64_t occ; uint64_t expected; };
    const Case cases[] = {
        {12, White, bit(12), 0x10100000},
        {12, White, bit(12) | bit(28), 0x100000},
        {12, White, bit(12) | bit(20), 0},
        {20, White, bit(20), 0x10000000},
        {52, Black, bit(52), 0x0000101000000000ULL},
        {52, Black, bit(52) | bit(44), 0},
        {60, White, bit(60), 0},
        {3, Black, bit(3), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pawnPushTargets(c.sq, c.c, c.occ), c.expected) << c.sq;
}

TEST_F(MovesTest, PushPairHelpers) {
    EXPECT_EQ(whitePushPair(20), (SqPair{12, 20}));
    EXPECT_EQ(blackPushPair(44), (SqPair{52, 44}));
    EXPECT_EQ(whiteDoublePushPair(28), (SqPair{12, 28}));
    EXPECT_EQ(blackDoublePushPair(36), (SqPair{52, 36}));
}

TEST(GenMagics, AClashingMultiplierKeepsTheLargerAttackSetSilently) {
    // Multiplier 0 sends every occupancy of every square to index 0: one-entry blocks.
    const SliderTables t = genSliderTables([](int s) { return sliderEntries(true, s, 0, rookShifts[s]); });
    ASSERT_EQ(t.starts[64], 64);
    for (int s = 0; s < 64; ++s) {
        uint64_t largest = 0, occ = 0;
        do {
            largest = std::max(largest, slowSliderAttacks(true, s, occ));
            occ = (occ - rookMasks[s]) & rookMasks[s];
        } while (occ);
        EXPECT_EQ(t.attacks[s], largest) << s;
    }
}

TEST(GenMagics, AShiftOf64GivesIndexZero) {
    // With a shift of 64 the computed index is 0 for the last entry instead of an undefined shift
    // result.
    const std::vector<RayEntry> list = sliderEntries(false, 0, bishopMagics[0], 64);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().index, 0);
}

}  // namespace
