// Reading positions from FEN text: the packed board, key and material of good texts, their quirks,
// and the clear refusal of texts that describe no position.

#include <gtest/gtest.h>

#include <string>

#include "Hash/Zobrist.h"
#include "Moves/Fen.h"
#include "Struct/Struct.h"

#include "TestSupport.h"

namespace {

MyPos read(const std::string& fen) {
    FenResult r = fenToPosition(fen);
    EXPECT_TRUE(r.ok()) << fen << ": " << r.error;
    return r.pos;
}

std::string errorOf(const std::string& fen) { return fenToPosition(fen).error; }

}  // namespace

TEST(Fen, ReadsTheStartPositionIntoThePackedBoard) {
    const MyPos p = read(startFen);
    EXPECT_EQ(p.basicPos.bpblack, 0xFFFF000000000000ULL);
    EXPECT_EQ(p.basicPos.bpslide, 0xAD000000000000ADULL);
    EXPECT_EQ(p.basicPos.bpkkrq, 0xDB000000000000DBULL);
    EXPECT_EQ(p.basicPos.bpdiag, 0x3CFF00000000FF3CULL);
    EXPECT_EQ(p.basicPos.bpepcas, 0x9100000000000091ULL);
    EXPECT_EQ(p.mater, 0);

    const Piece backRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
    uint64_t key = zobCastle0() ^ zobCastle1() ^ zobCastle2() ^ zobCastle3();
    for (int f = 0; f < 8; ++f) {
        key ^= zobPiece(White, backRank[f], f) ^ zobPiece(White, Pawn, 8 + f);
        key ^= zobPiece(Black, Pawn, 48 + f) ^ zobPiece(Black, backRank[f], 56 + f);
    }
    EXPECT_EQ(p.zobkey, key);
}

TEST(Fen, LeavesEveryDerivedFieldAsInTheEmptyPosition) {
    MyPos p = read(startFen);
    EXPECT_EQ(p.white, 0u);
    EXPECT_EQ(p.occup, 0u);
    EXPECT_EQ(p.whAttacs, 0u);
    EXPECT_EQ(p.check, 0u);
    p.basicPos = emptyPos.basicPos;
    p.zobkey = 0;
    EXPECT_EQ(p, emptyPos);
}

TEST(Fen, StartPositionIsTheStartTextWithItsTrailingSlash) {
    EXPECT_EQ(startPosition(), read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1"));
    EXPECT_EQ(startPosition(), read(startFen));
}

TEST(Fen, ReadsTheSamePositionDespiteHarmlessVariations) {
    const MyPos start = read(startFen);
    const char* const variants[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/pppppppp w KQkq - 0 1",  // a ninth rank is never read
        "rnbqkbnrxppppppppZ8.8/8/8-PPPPPPPP/RNBQKBNR w KQkq - 0 1",           // any non-piece sign ends a rank
        "rnbqkbnr/pppppppp/44/8/116/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",        // empty squares in several digits
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq - 0 1",       // only the side's first letter counts
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - 0 1",           // castle letters in any order
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqKQ - 0 1",         // a letter twice counts once
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",          // the en-passant word is not read
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 99 extra",    // words after the fifth
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0",             // no move number
        "  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq\t\t-   0 1\n",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\u00a0w\u2003KQkq - 0 1",  // no-break and em spaces
    };
    for (const char* fen : variants) EXPECT_EQ(read(fen), start) << fen;
}

TEST(Fen, BlackToMoveSetsTheSideBitAndTheSideKey) {
    const MyPos w = read("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const MyPos b = read("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(w.basicPos.bpepcas, 0u);
    EXPECT_EQ(b.basicPos.bpepcas, sideToMoveBit);
    EXPECT_EQ(b.zobkey, w.zobkey ^ zobSideKey());
    EXPECT_EQ(read("4k3/8/8/8/8/8/8/4K3 black - - 0 1"), b);
}

TEST(Fen, SetsTheBitsAndKeysOfEachCastlingLetter) {
    struct Case {
        const char* rights;
        uint64_t bits;
        uint64_t key;
    };
    const Case cases[] = {
        {"-", 0, 0},
        {"K", 0x90, zobCastle0()},
        {"Q", 0x11, zobCastle1()},
        {"k", 0x9000000000000000ULL, zobCastle2()},
        {"q", 0x1100000000000000ULL, zobCastle3()},
        {"KKq", 0x1100000000000090ULL, zobCastle0() ^ zobCastle3()},
        {"Kx", 0x90, zobCastle0()},
        {"KQkq", 0x9100000000000091ULL, zobCastle0() ^ zobCastle1() ^ zobCastle2() ^ zobCastle3()},
    };
    const MyPos none = read("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    for (const Case& c : cases) {
        const MyPos p = read(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.rights + " - 0 1");
        EXPECT_EQ(p.basicPos.bpepcas, c.bits) << c.rights;
        EXPECT_EQ(p.zobkey, none.zobkey ^ c.key) << c.rights;
    }
}

TEST(Fen, KeepsACastlingRightOnlyWithItsKingAndRookAtHome) {
    struct Case {
        const char* board;
        uint64_t bits;
        uint64_t key;
    };
    const uint64_t qk = zobCastle2() ^ zobCastle3();
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R4K1R", 0x9100000000000000ULL, qk},                 // white king moved
        {"r3k2r/8/8/8/8/8/8/R3K3", 0x9100000000000011ULL, qk ^ zobCastle1()},    // no rook on h1
        {"r3k2r/8/8/8/8/8/8/R3K2r", 0x9100000000000011ULL, qk ^ zobCastle1()},   // the h1 rook is Black's
        {"r3k2r/8/8/8/8/8/8/N3K2R", 0x9100000000000090ULL, qk ^ zobCastle0()},   // a knight on a1
        {"1r2k2r/8/8/8/8/8/8/4K3", 0x9000000000000000ULL, zobCastle2()},         // a8 rook moved
        {"r3k2r/8/8/8/8/8/8/4K3", 0x9100000000000000ULL, qk},
    };
    for (const Case& c : cases) {
        const MyPos p = read(std::string(c.board) + " w KQkq - 0 1");
        const MyPos noRights = read(std::string(c.board) + " w - - 0 1");
        EXPECT_EQ(p.basicPos.bpepcas, c.bits) << c.board;
        EXPECT_EQ(p.zobkey, noRights.zobkey ^ c.key) << c.board;
    }
}

TEST(Fen, KeepsTheHalfMoveClockModulo256) {
    struct Case {
        const char* clock;
        uint64_t bits;
    };
    const Case cases[] = {{"0", 0}, {"7", 0x700}, {"100", 0x6400}, {"255", 0xFF00}, {"300", 0x2C00},
                          {"-1", 0xFF00}, {"-256", 0}, {"4294967297", 0x100}};
    for (const Case& c : cases) {
        const MyPos p = read(std::string("4k3/8/8/8/8/8/8/4K3 w - - ") + c.clock + " 1");
        EXPECT_EQ(p.basicPos.bpepcas, c.bits) << c.clock;
    }
}

TEST(Fen, AddsUpTheMaterialOfBothSides) {
    EXPECT_EQ(read("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1").mater, 975);
    EXPECT_EQ(read("r3k3/1p6/8/8/8/8/8/1N2K3 w - - 0 1").mater, 325 - 500 - 100);
}

TEST(Fen, RejectsTooFewWords) {
    EXPECT_EQ(errorOf("4k3/8/8/8/8/8/8/4K3 w -"),
              "Moves\\Board:63:11-56: Irrefutable pattern failed for pattern fen1 : fen2 : fen3 : fen4 : fen5 : _\n");
    EXPECT_EQ(errorOf(""), errorOf("4k3/8/8/8/8/8/8/4K3 w -"));
}

TEST(Fen, RejectsASideOtherThanWhiteOrBlack) {
    EXPECT_EQ(errorOf("4k3/8/8/8/8/8/8/4K3 x - - 0 1"),
              "Moves\\Board:(67,25)-(69,40): Non-exhaustive patterns in case\n");
    EXPECT_EQ(errorOf("4k3/8/8/8/8/8/8/4K3 W - - 0 1"), errorOf("4k3/8/8/8/8/8/8/4K3 x - - 0 1"));
}

TEST(Fen, RejectsAClockThatIsNoInteger) {
    const char* const fens[] = {
        "4k3/8/8/8/8/8/8/4K3 w - - x 1", "4k3/8/8/8/8/8/8/4K3 w - - 1x 1", "4k3/8/8/8/8/8/8/4K3 w - - +1 1",
        "4k3/8/8/8/8/8/8/4K3 w - - - 1", "4k3/8/8/8/8/8/8/4K3 w - -",  // four words: the clock is missing
    };
    for (const char* fen : fens) {
        const std::string e = errorOf(fen);
        EXPECT_NE(e.find("half-move clock"), std::string::npos) << fen << ": " << e;
    }
    EXPECT_EQ(errorOf("4k3/8/8/8/8/8/8/4K3 w - - x 1"), "Bad FEN: the half-move clock \"x\" is not an integer");
}

TEST(Fen, RejectsABoardThatDescribesNoPosition) {
    struct Case {
        const char* fen;
        const char* error;
    };
    const Case cases[] = {
        // A ninth square on a rank would stand off the board (rank 8) or on the next rank's first square.
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Bad FEN board: rank 8 holds more than 8 squares"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Bad FEN board: rank 6 holds more than 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR1 w - - 0 1", "Bad FEN board: rank 1 holds more than 8 squares"},
        // A short rank would shift the rest of the board, putting two men on one square.
        {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Bad FEN board: rank 8 holds 7 squares, not 8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w - - 0 1", "Bad FEN board: rank 1 holds 7 squares, not 8"},
        {"rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Bad FEN board: rank 7 holds 0 squares, not 8"},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Bad FEN board: 7 ranks, not 8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/ w - - 0 1", "Bad FEN board: 7 ranks, not 8"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "Bad FEN board: White has 0 kings, not 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1", "Bad FEN board: White has 0 kings, not 1"},
        {"rnbqkbnk/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Bad FEN board: Black has 2 kings, not 1"},
        {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", "Bad FEN board: White has 2 kings, not 1"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "Bad FEN board: a pawn stands on a8, on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K2p b - - 0 1", "Bad FEN board: a pawn stands on h1, on the first or last rank"},
        {"4k3/8/8/8/8/QQQQQQQQ/QQQQQQQQ/4K3 w - - 0 1", "Bad FEN board: White has 17 men, more than 16"},
        // The board is read before the side to move, so its fault is the one reported.
        {"8/8/8/8/8/8/8/8 x - - 0 1", "Bad FEN board: White has 0 kings, not 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.fen), c.error) << c.fen;
}

TEST(Fen, ReportsTheSideBeforeTheClock) {
    EXPECT_EQ(errorOf("4k3/8/8/8/8/8/8/4K3 x - - x 1"), errorOf("4k3/8/8/8/8/8/8/4K3 x - - 0 1"));
}

TEST(Fen, FenToPositionOrFailThrowsTheErrorText) {
    EXPECT_EQ(fenToPositionOrFail(startFen), read(startFen));
    try {
        fenToPositionOrFail("4k3/8/8/8/8/8/8/4K3 x - - 0 1");
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "Moves\\Board:(67,25)-(69,40): Non-exhaustive patterns in case\n");
    }
}
