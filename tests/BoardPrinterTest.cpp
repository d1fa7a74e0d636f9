/*
 * Tests the text drawing of a position from its four planes (black, slide, kkrq, diag) and of raw
 * bitboards. Each square becomes one character and a blank, and each rank one line, with rank 8
 * first and file a first. The print functions must send that same text to standard output.
 */
#include "Moves/BoardPrinter.h"
#include "Moves/BoardPrinterExtras.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One empty rank: eight dots, each followed by a blank, and a newline, 17 characters in all.
const std::string dots = ". . . . . . . . \n";

TEST(BoardPrinter, DrawsTheStartPositionRankEightFirst) {
    // Planes of the start position: black men on ranks 7-8; slide = B R Q, kkrq = N K R Q, diag = P B Q K.
    const uint64_t black = 0xFFFF000000000000ULL;
    const uint64_t backSlide = 0xAD;  // R . B Q . B . R
    const uint64_t backKkrq = 0xDB;   // R N . Q K . N R
    const uint64_t backDiag = 0x3C;   // . . B Q K B . .
    const uint64_t pawns = 0x00FF00000000FF00ULL;
    const uint64_t slide = backSlide | backSlide << 56;
    const uint64_t kkrq = backKkrq | backKkrq << 56;
    const uint64_t diag = backDiag | backDiag << 56 | pawns;
    const std::string want = "r n b q k b n r \n"
                             "p p p p p p p p \n" +
                             dots + dots + dots + dots +
                             "P P P P P P P P \n"
                             "R N B Q K B N R \n";
    EXPECT_EQ(showBoard(black, slide, kkrq, diag), want);
    // Eight lines of 17 characters give 136.
    EXPECT_EQ(want.size(), 136u);
}

// The count is the number of ranks drawn from rank 8 down. Zero or a negative count draws nothing,
// and any count above 8 stops after rank 1.
TEST(BoardPrinter, RankCountLimitsTheLines) {
    const struct {
        int n;
        std::string want;
    } cases[] = {
        {0, ""},
        {-1, ""},
        {-1000, ""},
        {1, "k . . . . . . . \n"},
        {2, "k . . . . . . . \n" + dots},
        {9, "k . . . . . . . \n" + dots + dots + dots + dots + dots + dots + "K . . . . . . . \n"},
    };
    // Both kkrq and diag are set on a1 and a8 (code 3, a king), and the black plane only on a8, so
    // a8 draws 'k' and a1 'K'.
    const uint64_t kings = 1ULL << 56 | 1ULL;
    for (const auto& c : cases)
        EXPECT_EQ(showBoardRanks(1ULL << 56, 0, kings, kings, c.n), c.want) << c.n;
    EXPECT_EQ(showBoard(0, 0, 0, 0), dots + dots + dots + dots + dots + dots + dots + dots);
}

// A square's code is black*8 + slide*4 + kkrq*2 + diag, read from the same bit of the four bytes.
// Codes 0 and 8 both draw an empty square, code 4 draws 'x' and code 12 'y'.
TEST(BoardPrinter, SquareCodesCoverEmptyBlackBitsAndTheUnusedCode) {
    const struct {
        uint8_t black, slide, kkrq, diag;
        std::string want;
    } cases[] = {
        {0x80, 0x80, 0x80, 0x80, ". . . . . . . q "},
        {0x01, 0x00, 0x00, 0x00, ". . . . . . . . "},  // a black bit alone is an empty square
        {0x00, 0x01, 0x00, 0x00, "x . . . . . . . "},  // code 4 has no piece
        {0x01, 0x01, 0x00, 0x00, "y . . . . . . . "},
        {0x00, 0xFF, 0xFF, 0xFF, "Q Q Q Q Q Q Q Q "},
        {0x0F, 0x00, 0x81, 0x18, "n . . p P . . N "},
    };
    for (const auto& c : cases) EXPECT_EQ(showRankLine(c.black, c.slide, c.kkrq, c.diag), c.want);
    // squareCode reads bit 7 of each byte: 0xFF, 0x7F, 0x80 and 0x80 give black 1, slide 0, kkrq 1
    // and diag 1, so 8 + 2 + 1 = 11.
    EXPECT_EQ(squareCode(0xFF, 0x7F, 0x80, 0x80), 11);
    EXPECT_EQ(squareCode(0x80, 0x80, 0x80, 0x80), 15);
    EXPECT_EQ(squareCode(0x7F, 0x7F, 0x7F, 0x7F), 0);
}

// showByteBits uses only the low eight bits, so 0x1F0 draws as 0xF0. showBits puts the high byte,
// rank 8, on the first line.
TEST(BoardPrinter, BitsAreDrawnBitZeroFirstRankEightOnTop) {
    EXPECT_EQ(showByteBits(0x01), "1 0 0 0 0 0 0 0");
    EXPECT_EQ(showByteBits(0x1F0), "0 0 0 0 1 1 1 1");
    const std::string zero = "0 0 0 0 0 0 0 0\n";
    EXPECT_EQ(showBits(0x000000000000ff00ULL), zero + zero + zero + zero + zero + zero + "1 1 1 1 1 1 1 1\n" + zero);
    EXPECT_EQ(showBits(0x8000000000000001ULL),
              "0 0 0 0 0 0 0 1\n" + zero + zero + zero + zero + zero + zero + "1 0 0 0 0 0 0 0\n");
}

TEST(BoardPrinter, PrintingWritesTheTextUnchanged) {
    // printBits and printBoard write their texts in call order, with nothing added between them.
    testing::internal::CaptureStdout();
    printBits(0xFF);
    printBoard(0, 0, 0, 0);
    const std::string zero = "0 0 0 0 0 0 0 0\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              zero + zero + zero + zero + zero + zero + zero + "1 1 1 1 1 1 1 1\n" + showBoard(0, 0, 0, 0));
}

}  // namespace
