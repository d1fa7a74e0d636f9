/*
 * Checks the Zobrist key table and its accessors. The tests rebuild each key from a seeded
 * `std::mt19937` and check that keys are distinct and nonzero. They pin the index layout:
 * piece-square keys in 64-entry blocks per colour and piece, then the side key, four castling keys
 * and eight en-passant file keys. They also show that XOR-ing a key in twice cancels it.
 */
#include "Hash/Zobrist.h"
#include "Hash/ZobristExtras.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Each 64-bit key joins two consecutive 32-bit draws, first draw in the high half. Changing the
// seed or the draw order breaks every stored key.
TEST(Zobrist, KeysAreTheSeededMersenneTwisterDrawsJoinedInPairs) {
    std::mt19937 gen(118863);
    // Stopping at the first mismatch keeps one bad draw from flooding the log with every later
    // index.
    for (int k = 0; k < zobTableSize; ++k) {
        const uint64_t hi = gen();
        const uint64_t lo = gen();
        ASSERT_EQ(zobTable[k], (hi << 32) | lo) << k;
    }
}

TEST(Zobrist, AllKeysDifferAndNoneIsZero) {
    const std::set<uint64_t> keys(zobTable.begin(), zobTable.end());
    EXPECT_EQ(keys.size(), static_cast<size_t>(zobTableSize));
    EXPECT_EQ(keys.count(0), 0u);
}

TEST(Zobrist, AccessorsReadTheirPlaceInTheTable) {
    struct Case { uint64_t key; int index; };
    // For example, Black Knight on 18 is 64 * (6 * 1 + 1) + 18 = 466. The extras follow at 768
    // (side), 769 to 772 (castling) and 772 + f for en-passant file f.
    const Case cases[] = {
        {zobPiece(White, Pawn, 0), 0},    {zobPiece(White, King, 63), 383}, {zobPiece(Black, Pawn, 0), 384},
        {zobPiece(Black, Knight, 18), 466}, {zobPiece(Black, King, 63), 767}, {zobPiece(White, Rook, 7), 199},
        {zobSideKey(), 768},              {zobCastle0(), 769},              {zobCastle1(), 770},
        {zobCastle2(), 771},              {zobCastle3(), 772},              {zobEpFile(1), 773},
        {zobEpFile(8), 780},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, zobTable[c.index]) << c.index;
}

TEST(Zobrist, PieceSquareKeysCoverEveryColourPieceAndSquareOnce) {
    std::set<int> indices;
    for (Color c : {White, Black})
        for (int p = 0; p < 6; ++p)
            for (int s = 0; s < 64; ++s) {
                // Each base is a multiple of 64, so OR-ing in a square 0 to 63 gives the same
                // index as adding it.
                const int base = (c == White ? zobWhiteBase : zobBlackBase)[p];
                EXPECT_EQ(base | s, 64 * (6 * c + p) + s);
                indices.insert(base | s);
                EXPECT_EQ(zobPiece(c, static_cast<Piece>(p), s), zobTable[base + s]);
            }
    EXPECT_EQ(indices.size(), 768u);
}

// XOR is its own inverse, so an edit applied twice in any order restores the starting key.
TEST(Zobrist, XoringAKeyTwiceRestoresThePositionKey) {
    const uint64_t start = zobPiece(White, King, 4) ^ zobPiece(Black, King, 60) ^ zobCastle0();
    uint64_t key = start;
    key ^= zobPiece(White, Queen, 27);
    EXPECT_NE(key, start);
    key ^= zobSideKey();
    key ^= zobPiece(White, Queen, 27);
    key ^= zobSideKey();
    EXPECT_EQ(key, start);
}

TEST(Zobrist, MovingAPieceChangesTheKey) {
    // A quiet move e2-e4 changes the key whatever else stands on the board.
    const uint64_t before = zobPiece(White, Pawn, 12);
    const uint64_t after = zobPiece(White, Pawn, 28) ^ zobSideKey();
    EXPECT_NE(before, after);
    for (int s = 0; s < 64; ++s) {
        if (s == 12) continue;
        EXPECT_NE(zobPiece(White, Pawn, 12), zobPiece(White, Pawn, s));
    }
}

}  // namespace
