/*
 * Tests the position model. refreshPosition derives occupancy, piece boards, attack maps and check
 * from the four planes. doFromToMove makes plain, castling, promotion and en-passant moves,
 * updating the state word, key and material. Further tests cover the null move, the test whether
 * the mover can take the other king, square changes, move queries and the check-evasion target
 * lists. Helpers rebuild each derived value independently, by ray walking and by summing key and
 * material from scratch, and random games then check every position they reach the same way.
 */
#include "Moves/Board.h"
#include "Moves/BoardExtras.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "Hash/Zobrist.h"
#include "Moves/BitBoards.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Struct/Struct.h"
#include "Struct/StructExtras.h"

#include "TestSupport.h"

namespace {

// One man placed by build: its square name, colour and piece.
struct Man {
    const char* sq;
    Color c;
    Piece f;
};

// A move word with only origin and destination. KindBitsAloneChooseThePath shows that such a word
// never castles or promotes.
Move mv(const char* from, const char* to) { return makeMove(sq(from), sq(to)); }

// A refreshed position built the way the position reader builds one: pieces placed one by one on the empty
// position, then the state word; Black to move puts the side key in.
MyPos build(const std::vector<Man>& men, uint64_t state = castleBitsMask) {
    initTables();
    MyPos p = emptyPos;
    for (const Man& m : men) changeSquareInPlace(sq(m.sq), m.c, m.f, p);
    // The default state word holds only the castling bits, so White is to move with a zero clock.
    p.basicPos.bpepcas = state;
    // refreshPosition leaves zobkey untouched (see KeepsPinsEvaluationKeyAndMaterial), so the side
    // key must be added here for a position with Black to move.
    if (state & sideToMoveBit) p.zobkey ^= zobSideKey();
    refreshPosition(p);
    return p;
}

// Builds the start position square by square. Unlike the one from the FEN reader, its key carries
// no castling keys, as FenStartPositionRefreshesToTheHandBuiltOne checks.
MyPos startPos() {
    std::vector<Man> men;
    static const char* back[8] = {"a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1"};
    static const char* wp[8] = {"a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2"};
    static const char* bp[8] = {"a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7"};
    static const char* bb[8] = {"a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};
    const Piece order[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
    initTables();
    MyPos p = emptyPos;
    for (int i = 0; i < 8; ++i) {
        changeSquareInPlace(sq(back[i]), White, order[i], p);
        changeSquareInPlace(sq(wp[i]), White, Pawn, p);
        changeSquareInPlace(sq(bp[i]), Black, Pawn, p);
        changeSquareInPlace(sq(bb[i]), Black, order[i], p);
    }
    p.basicPos.bpepcas = castleBitsMask;
    refreshPosition(p);
    return p;
}

// Piece on a square read straight from the planes: -1 for empty.
int codeAt(const MyPos& p, int sq) {
    const BPos& b = p.basicPos;
    return static_cast<int>(((b.bpslide >> sq) & 1) << 2 | ((b.bpkkrq >> sq) & 1) << 1 | ((b.bpdiag >> sq) & 1));
}

SquareContent contentAt(const MyPos& p, int sq) {
    const int code = codeAt(p, sq);
    // Code 0 is the only code treated as empty here. Every other code, a lone slide bit included,
    // goes through pieceCodeTable.
    if (code == 0) return Empty;
    // The black plane decides only the colour, so a black bit on an empty square is never read.
    return Busy((p.basicPos.bpblack >> sq) & 1 ? Black : White, pieceCodeTable[code]);
}

SquareContent at(const MyPos& p, const char* name) { return contentAt(p, sq(name)); }

// Key and material counted from scratch over the board; moves never add castling or en-passant keys.
uint64_t freshKey(const MyPos& p) {
    uint64_t k = 0;
    for (int s = 0; s < 64; ++s) {
        const SquareContent c = contentAt(p, s);
        if (c.busy) k ^= zobPiece(c.color, c.piece, s);
    }
    // The side key is in exactly when Black is to move; no other part of the state word adds a
    // key.
    if (p.basicPos.bpepcas & sideToMoveBit) k ^= zobSideKey();
    return k;
}

// The signed sum of pieceMaterial over the board; it is 0 for the start position.
int freshMater(const MyPos& p) {
    int m = 0;
    for (int s = 0; s < 64; ++s) {
        const SquareContent c = contentAt(p, s);
        if (c.busy) m += pieceMaterial(c.color, c.piece);
    }
    return m;
}

// Attacks found by walking rays square by square, independent of the magic tables.
uint64_t rayWalk(int sq, uint64_t occ, std::initializer_list<std::pair<int, int>> dirs) {
    // Each direction adds squares until it leaves the board or reaches an occupied square, which
    // is included. So a rook on d4 with a pawn on d6 gets d5 and d6 but not d7.
    uint64_t r = 0;
    for (auto [df, dr] : dirs) {
        int f = sq % 8 + df, k = sq / 8 + dr;
        while (f >= 0 && f < 8 && k >= 0 && k < 8) {
            r |= bit(k * 8 + f);
            if (occ & bit(k * 8 + f)) break;
            f += df;
            k += dr;
        }
    }
    return r;
}

// A step is kept only when it lands on the board, so a knight on a1 gets just b3 and c2.
uint64_t stepSet(int sq, std::initializer_list<std::pair<int, int>> steps) {
    uint64_t r = 0;
    for (auto [df, dr] : steps) {
        const int f = sq % 8 + df, k = sq / 8 + dr;
        if (f >= 0 && f < 8 && k >= 0 && k < 8) r |= bit(k * 8 + f);
    }
    return r;
}

// Per colour, per piece (Pawn..King) attack maps computed naively.
struct NaiveMaps {
    uint64_t m[2][6]{};
};

NaiveMaps naiveMaps(const MyPos& p) {
    NaiveMaps n;
    // Occupancy is kkrq | diag because every piece code has one of those bits. A lone slide bit
    // therefore counts as no man, as LoneSlideBitAndLoneBlackBitMarkNoPiece expects.
    const uint64_t occ = p.basicPos.bpkkrq | p.basicPos.bpdiag;
    for (int s = 0; s < 64; ++s) {
        const SquareContent c = contentAt(p, s);
        if (!c.busy) continue;
        uint64_t a = 0;
        switch (c.piece) {
            // Pawns attack diagonally one rank forward in their own direction; the square straight
            // ahead is never attacked.
            case Pawn: a = stepSet(s, {{-1, c.color == White ? 1 : -1}, {1, c.color == White ? 1 : -1}}); break;
            case Knight:
                a = stepSet(s, {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}});
                break;
            case Bishop: a = rayWalk(s, occ, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}); break;
            case Rook: a = rayWalk(s, occ, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}); break;
            case Queen:
                a = rayWalk(s, occ, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}});
                break;
            case King: a = stepSet(s, {{1, 1}, {1, 0}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}}); break;
        }
        // Maps of the same colour and piece are joined, so two knights give one map.
        n.m[c.color][c.piece] |= a;
    }
    return n;
}

// Every derived field of p agrees with an independent reading of its board.
void expectDerivedFieldsMatchBoard(const MyPos& p, const std::string& where) {
    SCOPED_TRACE(where);
    const BPos& b = p.basicPos;
    // occup and white are derived from the planes the same way contentAt reads men, so a black bit
    // on an empty square never shows up in either.
    EXPECT_EQ(p.occup, b.bpkkrq | b.bpdiag);
    EXPECT_EQ(p.white, p.occup & ~b.bpblack);
    uint64_t kinds[6]{};
    for (int s = 0; s < 64; ++s)
        if (const SquareContent c = contentAt(p, s); c.busy) kinds[c.piece] |= bit(s);
    EXPECT_EQ(p.pawns, kinds[Pawn]);
    EXPECT_EQ(p.knights, kinds[Knight]);
    EXPECT_EQ(p.bishops, kinds[Bishop]);
    EXPECT_EQ(p.rooks, kinds[Rook]);
    EXPECT_EQ(p.queens, kinds[Queen]);
    EXPECT_EQ(p.kings, kinds[King]);
    const NaiveMaps n = naiveMaps(p);
    const uint64_t wh[6] = {p.whPAttacs, p.whNAttacs, p.whBAttacs, p.whRAttacs, p.whQAttacs, p.whKAttacs};
    const uint64_t bl[6] = {p.blPAttacs, p.blNAttacs, p.blBAttacs, p.blRAttacs, p.blQAttacs, p.blKAttacs};
    uint64_t wAll = 0, bAll = 0;
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(wh[f], n.m[White][f]) << "white piece " << f;
        EXPECT_EQ(bl[f], n.m[Black][f]) << "black piece " << f;
        wAll |= n.m[White][f];
        bAll |= n.m[Black][f];
    }
    EXPECT_EQ(p.whAttacs, wAll);
    EXPECT_EQ(p.blAttacs, bAll);
    // check holds each king that is attacked by the other colour, whichever side is to move.
    EXPECT_EQ(p.check, (p.kings & b.bpblack & wAll) | (p.kings & p.white & bAll));
}

void expectKeyAndMaterFresh(const MyPos& p, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(p.zobkey, freshKey(p));
    EXPECT_EQ(p.mater, freshMater(p));
}

// Turns pairs of square names into origin-destination pairs, so that lists can be compared.
std::vector<SqPair> pairs(std::initializer_list<std::pair<const char*, const char*>> ps) {
    std::vector<SqPair> r;
    for (auto [a, b] : ps) r.push_back(SqPair{sq(a), sq(b)});
    return r;
}

template <class F>
std::vector<SqPair> listOf(F&& gen) {
    SqPair buf[maxPairs];
    SqPair* end = gen(buf);
    return std::vector<SqPair>(buf, end);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Position refresh and attack maps

TEST(Refresh, StartPositionHasTheKnownBoards) {
    const MyPos p = startPos();
    EXPECT_EQ(p.white, 0x000000000000FFFFULL);
    EXPECT_EQ(p.occup, 0xFFFF00000000FFFFULL);
    EXPECT_EQ(p.kings, 0x1000000000000010ULL);
    EXPECT_EQ(p.pawns, 0x00FF00000000FF00ULL);
    EXPECT_EQ(p.queens, 0x0800000000000008ULL);
    EXPECT_EQ(p.rooks, 0x8100000000000081ULL);
    EXPECT_EQ(p.bishops, 0x2400000000000024ULL);
    EXPECT_EQ(p.knights, 0x4200000000000042ULL);
    EXPECT_EQ(p.check, 0u);
    EXPECT_EQ(p.whPAttacs, 0x0000000000FF0000ULL);
    EXPECT_EQ(p.whNAttacs, squares({"d2", "e2", "a3", "c3", "f3", "h3"}));
    EXPECT_EQ(p.whBAttacs, squares({"b2", "d2", "e2", "g2"}));
    EXPECT_EQ(p.whRAttacs, squares({"b1", "g1", "a2", "h2"}));
    EXPECT_EQ(p.whQAttacs, squares({"c1", "e1", "c2", "d2", "e2"}));
    EXPECT_EQ(p.whKAttacs, squares({"d1", "f1", "d2", "e2", "f2"}));
    // Pawns, knights and pieces cover ranks 2 and 3. Rook, queen and king maps add b1 to g1, hence
    // 0x7E for rank 1: nothing attacks a1 or h1.
    EXPECT_EQ(p.whAttacs, 0x0000000000FFFF7EULL);
    EXPECT_EQ(p.blPAttacs, 0x0000FF0000000000ULL);
    EXPECT_EQ(p.blNAttacs, squares({"d7", "e7", "a6", "c6", "f6", "h6"}));
    EXPECT_EQ(p.blAttacs, 0x7EFFFF0000000000ULL);
    EXPECT_EQ(p.zobkey, freshKey(p));
    // Material is 0 because both sides hold the same men.
    EXPECT_EQ(p.mater, 0);
}

TEST(Refresh, FenStartPositionRefreshesToTheHandBuiltOne) {
    MyPos fen = startPosition();
    refreshPosition(fen);
    MyPos hand = startPos();
    // The reader also puts the four castling keys into the key; moves never touch them.
    EXPECT_EQ(fen.zobkey, hand.zobkey ^ zobCastle0() ^ zobCastle1() ^ zobCastle2() ^ zobCastle3());
    // With the keys aligned, every other field must match, the planes and derived boards included.
    hand.zobkey = fen.zobkey;
    EXPECT_EQ(fen, hand);
}

TEST(Refresh, RookRaysStopOnTheFirstPieceOfEitherColour) {
    struct Case {
        const char* name;
        std::vector<Man> men;
        uint64_t whRooks;
    };
    const Case cases[] = {
        {"own pawn d6, enemy pawn f4",
         {{"d4", White, Rook}, {"d6", White, Pawn}, {"f4", Black, Pawn}, {"a1", White, King}, {"h8", Black, King}},
         squares({"d1", "d2", "d3", "a4", "b4", "c4", "e4", "f4", "d5", "d6"})},
        {"rooks a1 h1 defend each other",
         {{"a1", White, Rook}, {"h1", White, Rook}, {"c3", White, King}, {"f6", Black, King}},
         0x0101010101010101ULL | 0x8080808080808080ULL | 0xFFULL},
        {"king e1 between the rooks",
         {{"a1", White, Rook}, {"h1", White, Rook}, {"e1", White, King}, {"f6", Black, King}},
         (0x0101010101010100ULL | 0x8080808080808000ULL | squares({"b1", "c1", "d1", "e1", "f1", "g1"}))},
    };
    // In the second case each rook attacks the other's corner, because a ray includes the first
    // occupied square of either colour. In the third, the king on e1 cuts rank 1, so neither
    // corner is reached. The file masks leave out a1 and h1 themselves.
    for (const Case& c : cases) {
        const MyPos p = build(c.men);
        EXPECT_EQ(p.whRAttacs, c.whRooks) << c.name;
        // No queen stands on the board, so its map must stay empty.
        EXPECT_EQ(p.whQAttacs, 0u) << c.name;
    }
}

TEST(Refresh, CheckShowsEveryAttackedKingWhateverTheSideToMove) {
    struct Case {
        const char* name;
        std::vector<Man> men;
        uint64_t check;
    };
    const Case cases[] = {
        {"rook e8 checks e1", {{"e1", White, King}, {"a8", Black, King}, {"e8", Black, Rook}}, squares({"e1"})},
        {"both kings attacked",
         {{"e1", White, King}, {"e8", Black, King}, {"e4", Black, Rook}, {"a4", White, Queen}},
         squares({"e1", "e8"})},
        {"knight checks black king", {{"e1", White, King}, {"e8", Black, King}, {"d6", White, Knight}}, squares({"e8"})},
        {"pawn does not check straight ahead", {{"e1", White, King}, {"e8", Black, King}, {"e7", White, Pawn}}, 0},
    };
    for (const Case& c : cases) {
        // Each case runs once with White and once with Black to move, and check must come out the
        // same.
        for (uint64_t side : {uint64_t{0}, sideToMoveBit}) {
            const MyPos p = build(c.men, side);
            EXPECT_EQ(p.check, c.check) << c.name;
        }
    }
}

TEST(Refresh, StateWordChangesNoDerivedField) {
    MyPos p = startPos();
    MyPos q = p;
    // This word carries a different side bit, clock and en-passant bit. It is restored after the
    // refresh, so equality shows that no derived field read it.
    q.basicPos.bpepcas = 0x0080100000000A00ULL;
    refreshPosition(q);
    q.basicPos.bpepcas = p.basicPos.bpepcas;
    EXPECT_EQ(p, q);
}

TEST(Refresh, LoneSlideBitAndLoneBlackBitMarkNoPiece) {
    MyPos p = build({{"e1", White, King}, {"e8", Black, King}});
    MyPos q = p;
    // A slide bit without kkrq or diag, and a black bit on an empty square, must add no man, no
    // occupancy and no attack.
    q.basicPos.bpslide |= bit(sq("d4"));
    q.basicPos.bpblack |= bit(sq("c3"));
    refreshPosition(q);
    EXPECT_EQ(q.occup, p.occup);
    EXPECT_EQ(q.white, p.white);
    EXPECT_EQ(q.bishops | q.rooks | q.queens | q.knights | q.pawns, 0u);
    EXPECT_EQ(q.whAttacs, p.whAttacs);
}

// Pins, pin directions, static score, realMove, key and material all survive refreshPosition,
// which rewrites only the board-derived fields. Key and material must therefore be kept right by
// whoever changes the board.
TEST(Refresh, KeepsPinsEvaluationKeyAndMaterial) {
    MyPos p = startPos();
    p.pinned = 0x1234;
    p.wpindirs.count = 1;
    p.wpindirs.items[0] = PinDir{7, 0xFF};
    p.staticScore = 42;
    p.realMove = true;
    p.zobkey = 99;
    p.mater = -5;
    MyPos q = p;
    refreshPosition(q);
    EXPECT_EQ(q, p);
}

TEST(Refresh, AttackMapsAgreeWithRayWalkingOnRandomBoards) {
    // The fixed seed repeats the same 300 boards on every run.
    std::mt19937_64 rng(2024);
    const Piece kinds[5] = {Pawn, Knight, Bishop, Rook, Queen};
    for (int round = 0; round < 300; ++round) {
        initTables();
        MyPos p = emptyPos;
        uint64_t used = 0;
        auto freeSquare = [&](bool pawn) {
            for (;;) {
                const int s = static_cast<int>(rng() % 64);
                if (used & bit(s)) continue;
                // Pawns stay off ranks 1 and 8, that is squares 0-7 and 56-63.
                if (pawn && (s < 8 || s >= 56)) continue;
                used |= bit(s);
                return s;
            }
        };
        changeSquareInPlace(freeSquare(false), White, King, p);
        changeSquareInPlace(freeSquare(false), Black, King, p);
        // Besides the two kings, 0 to 23 more men of random kind and colour.
        const int n = static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i) {
            const Piece f = kinds[rng() % 5];
            changeSquareInPlace(freeSquare(f == Pawn), rng() % 2 ? Black : White, f, p);
        }
        refreshPosition(p);
        expectDerivedFieldsMatchBoard(p, "round " + std::to_string(round));
        expectKeyAndMaterFresh(p, "round " + std::to_string(round));
    }
}

// ---------------------------------------------------------------------------------------------
// Making moves

TEST(MakeMove, OrdinaryMovesSetTheStateWordAsTabled) {
    struct Case {
        const char* name;
        std::vector<Man> men;
        uint64_t state;
        Move m;
        uint64_t after;
        int materDelta;
    };
    const MyPos start = startPos();
    // castleBitsMask holds bits 0, 4, 7, 56, 60 and 63, the home squares of kings and rooks.
    // 0x0080000000000000 is the side bit, set after a White move, and bits 8-15 hold the clock. So
    // g1f3 from the start turns 0x9100000000000091 into 0x9180000000000191: side bit set, clock 1.
    const Case cases[] = {
        {"knight g1f3", {}, castleBitsMask, mv("g1", "f3"), 0x9180000000000191ULL, 0},
        {"king e1f1 clears only e1",
         {{"e1", White, King}, {"e8", Black, King}, {"a1", White, Rook}, {"h1", White, Rook}},
         castleBitsMask, mv("e1", "f1"), 0x9180000000000181ULL, 0},
        {"rook h1 takes h8",
         {{"e1", White, King}, {"e8", Black, King}, {"h1", White, Rook}, {"h8", Black, Rook}},
         castleBitsMask, mv("h1", "h8"), 0x1180000000000011ULL, 500},
        {"pawn push resets the clock",
         {{"e1", White, King}, {"e8", Black, King}, {"d2", White, Pawn}},
         castleBitsMask | 0x2300, mv("d2", "d4"), 0x9180000000000091ULL, 0},
        {"knight move adds a ply",
         {{"e1", White, King}, {"e8", Black, King}, {"b1", White, Knight}},
         castleBitsMask | 0x2300, mv("b1", "c3"), 0x9180000000002491ULL, 0},
        {"clock at 255 stays there and never reaches the en-passant bits",
         {{"e1", White, King}, {"e8", Black, King}, {"b1", White, Knight}},
         0xFF00, mv("b1", "c3"), 0x008000000000FF00ULL, 0},
        {"black takes a white knight",
         {{"e1", White, King}, {"e8", Black, King}, {"c3", White, Knight}, {"c6", Black, Queen}},
         sideToMoveBit | 0x500, mv("c6", "c3"), 0, -325},
        {"own piece on the destination is taken like a capture",
         {{"e1", White, King}, {"e8", Black, King}, {"c3", White, Knight}, {"c6", White, Queen}},
         0x500, mv("c6", "c3"), sideToMoveBit, -325},
        {"en-passant bits pass through",
         {{"e1", White, King}, {"e8", Black, King}, {"g1", White, Knight}},
         0x0000100000000000ULL, mv("g1", "f3"), 0x0080100000000100ULL, 0},
    };
    // King e1f1 clears only bit 4 (0x10). A rook taking on h8 clears both h1 and h8. A pawn move
    // or a capture zeroes the clock; other moves add one, up to 255. Taking a white knight changes
    // material by -325, whichever side takes it.
    for (const Case& c : cases) {
        const MyPos p = c.men.size() == 0 ? start : build(c.men, c.state);
        const MyPos q = doFromToMove(c.m, p);
        EXPECT_EQ(q.basicPos.bpepcas, c.after) << c.name;
        // Taking the black rook adds 500 because its -500 leaves the sum.
        EXPECT_EQ(q.mater - p.mater, c.materDelta) << c.name;
        // The moved piece arrives unchanged on the destination.
        EXPECT_EQ(contentAt(q, moveTo(c.m)), contentAt(p, moveFrom(c.m))) << c.name;
        EXPECT_FALSE(contentAt(q, moveFrom(c.m)).busy) << c.name;
        // The key and material that doFromToMove keeps step by step must equal the sums from
        // scratch, and the derived boards must match a fresh reading.
        expectKeyAndMaterFresh(q, c.name);
        expectDerivedFieldsMatchBoard(q, c.name);
    }
}

TEST(MakeMove, KnightTourBackHomeRestoresKeyAndBoard) {
    const MyPos start = startPos();
    MyPos p = start;
    // Four knight plies bring every man home.
    for (Move m : {mv("g1", "f3"), mv("g8", "f6"), mv("f3", "g1"), mv("f6", "g8")}) p = doFromToMove(m, p);
    // The piece keys cancel and the side key is added four times, so the key returns. The state
    // word then differs from the start only by a clock of 4 (0x400).
    EXPECT_EQ(p.zobkey, start.zobkey);
    EXPECT_EQ(p.basicPos.bpblack, start.basicPos.bpblack);
    EXPECT_EQ(p.basicPos.bpslide, start.basicPos.bpslide);
    EXPECT_EQ(p.basicPos.bpkkrq, start.basicPos.bpkkrq);
    EXPECT_EQ(p.basicPos.bpdiag, start.basicPos.bpdiag);
    EXPECT_EQ(p.basicPos.bpepcas, 0x9100000000000491ULL);
}

TEST(MakeMove, FirstKnightMoveChangesKeyByTheKnightAndSideKeys) {
    const MyPos p = startPos();
    const MyPos q = doFromToMove(mv("g1", "f3"), p);
    // A quiet move changes the key by exactly the mover's two piece keys and the side key.
    EXPECT_EQ(q.zobkey,
              p.zobkey ^ zobPiece(White, Knight, sq("g1")) ^ zobPiece(White, Knight, sq("f3")) ^ zobSideKey());
    EXPECT_EQ(q.mater, p.mater);
}

TEST(MakeMove, KindBitsAloneChooseThePath) {
    const MyPos p = build({{"e1", White, King}, {"h1", White, Rook}, {"e8", Black, King}, {"b7", White, Pawn}});
    // e1g1 without the castling kind moves only the king; the rook stays on h1.
    const MyPos kingOnly = doFromToMove(mv("e1", "g1"), p);
    EXPECT_EQ(at(kingOnly, "g1"), Busy(White, King));
    EXPECT_EQ(at(kingOnly, "h1"), Busy(White, Rook));
    // b7b8 without the promotion kind leaves a pawn on b8.
    const MyPos pawnStays = doFromToMove(mv("b7", "b8"), p);
    EXPECT_EQ(at(pawnStays, "b8"), Busy(White, Pawn));
}

TEST(MakeMove, OutputSlotMayBeTheInputItself) {
    MyPos p = startPos();
    const MyPos expected = doFromToMove(mv("e2", "e4"), p);
    // Passing p as both input and output must give the same position as writing into a fresh one.
    doFromToMove(mv("e2", "e4"), p, p);
    EXPECT_EQ(p, expected);
}

TEST(MakeMove, EmptyOriginReportsBothBoards) {
    const MyPos p = startPos();
    // Squares count from a1 = 0, so e3 is 20 and e4 is 28. The message then goes on to show both
    // positions.
    const std::string e = fatalErrorOf([&] { doFromToMove(mv("e3", "e4"), p); });
    // rfind from position 0 checks that the message starts with this text.
    EXPECT_EQ(e.rfind("Src field empty: 20 dst 28 in pos\n", 0), 0u) << e;
    EXPECT_NE(e.find("resulting pos:\n"), std::string::npos);
}

TEST(MakeMove, CastlingMovesKingAndRookAndClearsTheKingBit) {
    struct Case {
        const char* name;
        Move m;
        uint64_t state;
        const char *king, *rook, *rookFrom;
        Color c;
        uint64_t after;
    };
    const Case cases[] = {
        {"white short", castleWhiteShort, castleBitsMask | 0x300, "g1", "f1", "h1", White, 0x9180000000000081ULL},
        {"white long", castleWhiteLong, castleBitsMask, "c1", "d1", "a1", White, 0x9180000000000081ULL},
        {"black short", castleBlackShort, castleBitsMask | sideToMoveBit, "g8", "f8", "h8", Black,
         0x8100000000000091ULL},
        {"black long", castleBlackLong, castleBitsMask | sideToMoveBit | 0x500, "c8", "d8", "a8", Black,
         0x8100000000000091ULL},
        {"index bits 16 and 17 are ignored", Move{castleWhiteShort.w | 0x30000}, castleBitsMask, "g1", "f1", "h1",
         White, 0x9180000000000081ULL},
    };
    // Castling clears only the king's home bit, so the rook bits stay. It also zeroes the clock
    // (0x300 and 0x500 disappear) and flips the side bit, giving 0x9180000000000081 for White and
    // 0x8100000000000091 for Black. Bits 16 and 17 of the move word are not read.
    for (const Case& c : cases) {
        const MyPos p = build({{"e1", White, King}, {"a1", White, Rook}, {"h1", White, Rook}, {"e8", Black, King},
                               {"a8", Black, Rook}, {"h8", Black, Rook}},
                              c.state);
        const MyPos q = doFromToMove(c.m, p);
        EXPECT_EQ(at(q, c.king), Busy(c.c, King)) << c.name;
        EXPECT_EQ(at(q, c.rook), Busy(c.c, Rook)) << c.name;
        EXPECT_FALSE(at(q, c.rookFrom).busy) << c.name;
        EXPECT_FALSE(at(q, c.c == White ? "e1" : "e8").busy) << c.name;
        EXPECT_EQ(q.basicPos.bpepcas, c.after) << c.name;
        // Castling moves no material.
        EXPECT_EQ(q.mater, p.mater) << c.name;
        expectKeyAndMaterFresh(q, c.name);
        expectDerivedFieldsMatchBoard(q, c.name);
    }
}

TEST(MakeMove, CastlingNeedsPiecesOnKingAndRookSquares) {
    // Castling reads the king's and the rook's home squares and fails with a fixed text when
    // either is empty; the text is compared whole.
    const MyPos noRook = build({{"e1", White, King}, {"e8", Black, King}});
    EXPECT_EQ(fatalErrorOf([&] { doFromToMove(castleWhiteShort, noRook); }),
              "Moves\\Board:785:11-36: Irrefutable pattern failed for pattern Busy co1 fi1\n");
    const MyPos noKing = build({{"d1", White, King}, {"h1", White, Rook}, {"e8", Black, King}});
    EXPECT_EQ(fatalErrorOf([&] { doFromToMove(castleWhiteShort, noKing); }),
              "Moves\\Board:784:11-36: Irrefutable pattern failed for pattern Busy col fig\n");
    // Only occupancy of the rook's square is checked, so a black knight on h1 is carried to f1 as
    // the rook would be.
    const MyPos knightInCorner = build({{"e1", White, King}, {"h1", Black, Knight}, {"e8", Black, King}});
    const MyPos q = doFromToMove(castleWhiteShort, knightInCorner);
    EXPECT_EQ(at(q, "f1"), Busy(Black, Knight));
    expectKeyAndMaterFresh(q, "knight moves in the rook's place");
}

TEST(MakeMove, PromotionsPutTheNewPieceOnTheLastRank) {
    struct Case {
        const char* name;
        Move m;
        uint64_t state;
        Color c;
        Piece f;
        int materDelta;
        uint64_t after;
    };
    // w3 has only White's castling bits on rank 1 and a clock of 7. Every promotion here zeroes
    // the clock and flips the side bit.
    const uint64_t w3 = 0x91 | 0x700;
    const Case cases[] = {
        {"queen d8", makePromoMove(Queen, sq("d7"), sq("d8")), w3, White, Queen, 875, 0x0080000000000091ULL},
        {"knight d8", makePromoMove(Knight, sq("d7"), sq("d8")), w3, White, Knight, 225, 0x0080000000000091ULL},
        {"bishop d8", makePromoMove(Bishop, sq("d7"), sq("d8")), w3, White, Bishop, 225, 0x0080000000000091ULL},
        {"rook d8", makePromoMove(Rook, sq("d7"), sq("d8")), w3, White, Rook, 400, 0x0080000000000091ULL},
        {"b7 takes the a8 rook", makePromoMove(Queen, sq("b7"), sq("a8")), castleBitsMask | 0x700, White, Queen,
         1375, 0x9080000000000091ULL},
        {"black g2 takes h1 rook", makePromoMove(Queen, sq("g2"), sq("h1")), castleBitsMask | sideToMoveBit,
         Black, Queen, -1375, 0x9100000000000011ULL},
        {"promotion onto e8 clears e8", makePromoMove(Queen, sq("e7"), sq("e8")), castleBitsMask, White, Queen,
         875, 0x8180000000000091ULL},
    };
    // Each delta is the new piece's value less the pawn's 100: a queen gives 975 - 100 = 875, and
    // b7xa8 adds the black rook's 500 for 1375. A promotion landing on a8, h1 or e8 clears that
    // square's castling bit, as any move onto it does.
    for (const Case& c : cases) {
        const MyPos p = build({{"e1", White, King}, {"h1", White, Rook}, {"a8", Black, Rook}, {"g5", Black, King},
                               {"d7", White, Pawn}, {"b7", White, Pawn}, {"e7", White, Pawn}, {"g2", Black, Pawn}},
                              c.state);
        const MyPos q = doFromToMove(c.m, p);
        EXPECT_EQ(contentAt(q, moveTo(c.m)), Busy(c.c, c.f)) << c.name;
        EXPECT_FALSE(contentAt(q, moveFrom(c.m)).busy) << c.name;
        EXPECT_EQ(q.mater - p.mater, c.materDelta) << c.name;
        EXPECT_EQ(q.basicPos.bpepcas, c.after) << c.name;
        expectKeyAndMaterFresh(q, c.name);
        expectDerivedFieldsMatchBoard(q, c.name);
    }
}

TEST(MakeMove, PromotionFromAnEmptySquareFails) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}});
    EXPECT_EQ(fatalErrorOf([&] { doFromToMove(makePromoMove(Queen, sq("d7"), sq("d8")), p); }),
              "Moves\\Board:755:11-37: Irrefutable pattern failed for pattern Busy col fig\n");
}

TEST(MakeMove, EnPassantTakesThePawnBesideTheMoverForBothColours) {
    struct Case {
        const char* name;
        std::vector<Man> men;
        uint64_t state;
        const char *from, *to, *captured;
        Color c;
        int materDelta;
    };
    const Case cases[] = {
        {"white e5xd6", {{"e1", White, King}, {"e8", Black, King}, {"e5", White, Pawn}, {"d5", Black, Pawn}},
         0x0000080000000091ULL | 0x300, "e5", "d6", "d5", White, 100},
        {"white a5xb6", {{"e1", White, King}, {"e8", Black, King}, {"a5", White, Pawn}, {"b5", Black, Pawn}},
         0x0000020000000000ULL, "a5", "b6", "b5", White, 100},
        {"black d4xe3", {{"e1", White, King}, {"e8", Black, King}, {"d4", Black, Pawn}, {"e4", White, Pawn}},
         0x0000000000100000ULL | sideToMoveBit, "d4", "e3", "e4", Black, -100},
        {"black h4xg3", {{"e1", White, King}, {"e8", Black, King}, {"h4", Black, Pawn}, {"g4", White, Pawn}},
         0x0000000000400000ULL | sideToMoveBit, "h4", "g3", "g4", Black, -100},
    };
    for (const Case& c : cases) {
        const MyPos p = build(c.men, c.state);
        // The user interface's plain pawn move becomes an en-passant capture through the en-passant bit.
        const Move m = checkEnPas(mv(c.from, c.to), p);
        // checkEnPas fills in the captured square beside the mover, d5 for e5xd6.
        ASSERT_TRUE(isEnPassant(m)) << c.name;
        EXPECT_EQ(m, makeEnPasMove(sq(c.from), sq(c.to), sq(c.captured))) << c.name;
        const MyPos q = doFromToMove(m, p);
        EXPECT_EQ(at(q, c.to), Busy(c.c, Pawn)) << c.name;
        EXPECT_FALSE(at(q, c.from).busy) << c.name;
        EXPECT_FALSE(at(q, c.captured).busy) << c.name;
        // Only the two kings and the capturing pawn remain.
        EXPECT_EQ(popCount(q.occup), 3) << c.name;
        // White gains 100 as a black pawn leaves; Black's capture gives -100.
        EXPECT_EQ(q.mater - p.mater, c.materDelta) << c.name;
        // The side bit flips and the clock is cleared, while the en-passant bit given in the state
        // word stays as it was.
        EXPECT_EQ(q.basicPos.bpepcas, (c.state ^ sideToMoveBit) & clockClearMask) << c.name;
        expectKeyAndMaterFresh(q, c.name);
        expectDerivedFieldsMatchBoard(q, c.name);
    }
}

TEST(MakeMove, EnPassantFromAnEmptySquareFails) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"d5", Black, Pawn}});
    // An empty en-passant origin ends in a fixed fatal text.
    EXPECT_EQ(fatalErrorOf([&] { doFromToMove(makeEnPasMove(sq("e5"), sq("d6"), sq("d5")), p); }),
              "Moves\\Board:727:11-36: Irrefutable pattern failed for pattern Busy col fig\n");
}

// ---------------------------------------------------------------------------------------------
// Null move and illegal-position test

TEST(NullMove, FlipsSideAndKeyOnly) {
    // The state word carries a clock of 0x12 to show that the null move leaves it alone.
    MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"d4", White, Queen}}, castleBitsMask | 0x1200);
    const MyPos q = nullMoveBoard(p);
    EXPECT_EQ(q.basicPos.bpepcas, p.basicPos.bpepcas ^ sideToMoveBit);
    // Only the side bit and the side key change; clock, castling bits, material and boards stay.
    EXPECT_EQ(q.zobkey, p.zobkey ^ zobSideKey());
    EXPECT_EQ(q.mater, p.mater);
    MyPos back = q;
    back.basicPos.bpepcas = p.basicPos.bpepcas;
    back.zobkey = p.zobkey;
    EXPECT_EQ(back, p);
    // Applying the null move twice restores p. The two-argument form writes into the output it is
    // given, here p itself.
    EXPECT_EQ(nullMoveBoard(q), p);
    nullMoveBoard(p, p);
    EXPECT_EQ(p, q);
}

TEST(IllegalPosition, AnswersWhetherTheMoverCanTakeTheOtherKing) {
    struct Case {
        const char* name;
        std::vector<Man> men;
        uint64_t state;
        bool expected;
    };
    const Case cases[] = {
        {"black king attacked, white to move", {{"e1", White, King}, {"e8", Black, King}, {"e4", White, Rook}}, 0,
         true},
        {"black king attacked, black to move", {{"e1", White, King}, {"e8", Black, King}, {"e4", White, Rook}},
         sideToMoveBit, false},
        {"white king attacked, black to move", {{"e1", White, King}, {"e8", Black, King}, {"e4", Black, Rook}},
         sideToMoveBit, true},
        {"no black king", {{"e1", White, King}, {"e4", White, Rook}}, 0, false},
        {"two white kings", {{"e1", White, King}, {"a1", White, King}, {"e8", Black, King}, {"e4", Black, Rook}},
         sideToMoveBit, false},
        {"quiet position", {{"e1", White, King}, {"e8", Black, King}}, 0, false},
    };
    // singlePieceTest answers true when the side to move attacks the other king. With no black
    // king, or with two white kings, it answers false even though a king is attacked.
    for (const Case& c : cases) EXPECT_EQ(singlePieceTest(build(c.men, c.state)), c.expected) << c.name;
    EXPECT_FALSE(singlePieceTest(startPos()));
}

// ---------------------------------------------------------------------------------------------
// Square changes

TEST(SquareChange, KeepsKeyAndMaterialInStepWithTheBoard) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"d5", Black, Queen}, {"c3", White, Pawn}});
    // KeyMater carries key and material apart from the position, so placeKeyMater and
    // clearKeyMater can be worked out without writing any board.
    KeyMater km{p.zobkey, p.mater};
    // Placing onto an occupied square first takes out the man there: the black queen's -975 leaves
    // and the white pawn's 100 comes in, 1075 in all, and both piece keys change.
    const KeyMater pawnOnQueen = placeKeyMater(sq("d5"), White, Pawn, p, km);
    EXPECT_EQ(pawnOnQueen.mater - p.mater, 1075);
    EXPECT_EQ(pawnOnQueen.zobkey,
              p.zobkey ^ zobPiece(Black, Queen, sq("d5")) ^ zobPiece(White, Pawn, sq("d5")));
    // Clearing an empty square changes neither key nor material.
    EXPECT_EQ(clearKeyMater(sq("a4"), p.basicPos, p.white, p.occup, km), km);
    const KeyMater placed = placeKeyMater(sq("a4"), White, Rook, p, km);
    // changeSquare updates planes, key and material but not occup or white, which keep their old
    // values until a refresh.
    const MyPos withRook = changeSquare(sq("a4"), White, Rook, p);
    MyPos r = withRook;
    // The refresh comes first because clearKeyMater reads the man from occup and white as well as
    // from the planes.
    refreshPosition(r);
    EXPECT_EQ(clearKeyMater(sq("a4"), r.basicPos, r.white, r.occup, placed), km);

    EXPECT_EQ(withRook.occup, p.occup);
    EXPECT_EQ(withRook.white, p.white);
    EXPECT_EQ(withRook.mater - p.mater, 500);
    const MyPos blackKingOnPawn = changeSquare(sq("c3"), Black, King, p);
    // Replacing a white pawn by a black king gives -20000 - 100 = -20100.
    EXPECT_EQ(blackKingOnPawn.mater - p.mater, -20100);
    const uint64_t c3 = bit(sq("c3"));
    // A king sets kkrq and diag but not slide.
    EXPECT_EQ(blackKingOnPawn.basicPos.bpslide & c3, 0u);
    EXPECT_EQ(blackKingOnPawn.basicPos.bpkkrq & c3, c3);
    EXPECT_EQ(blackKingOnPawn.basicPos.bpdiag & c3, c3);
    EXPECT_EQ(blackKingOnPawn.basicPos.bpblack & c3, c3);
    EXPECT_EQ(blackKingOnPawn.basicPos.bpepcas, p.basicPos.bpepcas);
}

TEST(SquareChange, InconsistentOccupancyFailsTheCodeLookup) {
    MyPos p = build({{"e1", White, King}, {"e8", Black, King}});
    // An occupancy bit with no planes behind it makes the code lookup get 0, outside the range
    // 1..7, and fail with the index text.
    p.occup |= bit(sq("d4"));
    EXPECT_EQ(fatalErrorOf([&] { clearKeyMater(sq("d4"), p.basicPos, p.white, p.occup, KeyMater{0, 0}); }),
              "Ix{Int}.index: Index (0) out of range ((1,7))");
    // With a lone slide bit, the lookup reaches the table element that has no piece and fails with
    // another fixed text.
    p.basicPos.bpslide |= bit(sq("d4"));
    EXPECT_EQ(fatalErrorOf([&] { targetIsEmpty(p, mv("e1", "d4")); }), "(Array.!): undefined array element");
}

// ---------------------------------------------------------------------------------------------
// Board queries

TEST(Queries, AnswerAboutTheSquaresOfMoves) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"e7", White, Pawn}, {"e2", Black, Pawn},
                           {"e6", White, Pawn}, {"e3", Black, Pawn}, {"b7", White, Knight}});
    // targetIsEmpty looks only at the destination: true for the empty d1, false for e8, and false
    // for a promotion onto the occupied e7.
    EXPECT_TRUE(targetIsEmpty(p, mv("e1", "d1")));
    EXPECT_FALSE(targetIsEmpty(p, mv("a1", "e8")));
    EXPECT_FALSE(targetIsEmpty(p, Move{makePromoMove(Queen, 0, sq("e7")).w}));

    // A promotion move counts whatever stands on its squares.
    EXPECT_TRUE(isPromoOrSeventh(p, makePromoMove(Rook, 0, 1)));
    // A non-promotion counts only when a pawn stands on its origin and reaches its seventh rank:
    // White onto rank 7, Black onto rank 2. c5c7 from an empty c5 does not count.
    EXPECT_TRUE(isPromoOrSeventh(p, mv("e6", "e7")));
    EXPECT_TRUE(isPromoOrSeventh(p, mv("e3", "e2")));
    EXPECT_FALSE(isPromoOrSeventh(p, mv("e5", "e6")));
    EXPECT_FALSE(isPromoOrSeventh(p, mv("e4", "e3")));
    EXPECT_FALSE(isPromoOrSeventh(p, mv("c5", "b7")));
    EXPECT_FALSE(isPromoOrSeventh(p, mv("c5", "c7")));

    EXPECT_TRUE(moveSquareTest(p, mv("a3", "a4"), mv("e1", "e2")));
    EXPECT_TRUE(moveSquareTest(p, mv("e1", "d1"), mv("a3", "a4")));
    EXPECT_TRUE(moveSquareTest(p, mv("e1", "d1"), mv("e8", "d8")));
    EXPECT_FALSE(moveSquareTest(p, mv("e1", "d1"), mv("b7", "d8")));
    EXPECT_FALSE(moveSquareTest(p, mv("e2", "d1"), mv("e8", "d8")));
    EXPECT_FALSE(moveSquareTest(p, mv("e1", "d1"), mv("e1", "f1")));
}

TEST(Queries, BuildMoveWordsAndCastleRights) {
    // The word holds the destination in bits 0-5 and the origin in bits 6-11: 28 + 12 * 64 = 796 =
    // 0x31C. The capture flag is bit 18, 0x40000.
    EXPECT_EQ(moveFromTo(false, SqPair{12, 28}).w, 0x31Cu);
    EXPECT_EQ(moveFromTo(true, SqPair{12, 28}).w, 0x31Cu | 0x40000u);
    EXPECT_EQ(queenPromoMove(SqPair{52, 60}), makePromoMove(Queen, 52, 60));
    struct Case {
        const char* sq;
        uint64_t after;
    };
    const Case cases[] = {{"a1", 0x9100000000000090ULL}, {"e1", 0x9100000000000081ULL}, {"h1", 0x9100000000000011ULL},
                          {"a8", 0x9000000000000091ULL}, {"e8", 0x8100000000000091ULL}, {"h8", 0x1100000000000091ULL},
                          {"f1", 0x9100000000000091ULL}};
    // updateCastleRights clears the state bit of the square it is given. f1 holds no castling bit,
    // and square 64 leaves the word as it is.
    for (const Case& c : cases) EXPECT_EQ(updateCastleRights(sq(c.sq), castleBitsMask), c.after) << c.sq;
    EXPECT_EQ(updateCastleRights(64, castleBitsMask), castleBitsMask);
    // flipSideKey undoes itself.
    EXPECT_EQ(flipSideKey(flipSideKey(KeyMater{123, 7})), (KeyMater{123, 7}));
}

TEST(Queries, SquaresOfBitboardListsTargetsLowestFirst) {
    // The origin is fixed and the destinations come lowest first; an empty board writes nothing.
    EXPECT_TRUE(listOf([](SqPair* o) { return squaresOfBitboard(5, 0, o); }).empty());
    EXPECT_EQ(listOf([](SqPair* o) { return squaresOfBitboard(5, bit(0) | bit(63), o); }),
              (std::vector<SqPair>{{5, 0}, {5, 63}}));
    const auto all = listOf([](SqPair* o) { return squaresOfBitboard(9, ~uint64_t{0}, o); });
    ASSERT_EQ(all.size(), 64u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(all[i], (SqPair{9, i}));
}

TEST(Queries, PairToMoveMakesEveryPawnReachingTheLastRankAQueen) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"b7", White, Pawn}, {"g2", Black, Pawn},
                           {"d7", White, Rook}, {"c3", White, Pawn}});
    struct Case {
        const char *from, *to;
        bool flag;
        const char* text;
        bool promo, tactical;
    };
    const Case cases[] = {
        {"b7", "b8", false, "b7b8q", true, false}, {"b7", "a8", true, "b7a8q", true, false},
        {"g2", "h1", true, "g2h1q", true, false},  {"d7", "d8", true, "d7d8", false, true},
        {"c3", "c4", false, "c3c4", false, false}, {"c3", "d4", true, "c3d4", false, true},
    };
    // Any pawn reaching rank 1 or 8 becomes a queen promotion. The flag marks a capture and makes
    // the move tactical, yet the promotions are not tactical even with the flag. c3d4 is tactical
    // on the flag alone, though d4 is empty.
    for (const Case& c : cases) {
        const Move m = pairToMove(p, SqPair{sq(c.from), sq(c.to)}, c.flag);
        EXPECT_EQ(showMove(m), c.text);
        EXPECT_EQ(isPromotion(m), c.promo) << c.text;
        EXPECT_EQ(moveIsTactical(m), c.tactical) << c.text;
        if (c.promo) {
            EXPECT_EQ(m, makePromoMove(Queen, sq(c.from), sq(c.to))) << c.text;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Check-evasion target lists

TEST(EvasionLists, PieceMovesOntoFollowGroupThenOriginThenDestination) {
    const MyPos knights =
        build({{"e1", White, King}, {"e8", Black, King}, {"b1", White, Knight}, {"g1", White, Knight}});
    // Targets are listed by piece group (knights, bishops, rooks, queens), then by origin, then by
    // destination, lowest first. Kings and pawns are never listed, as the king's reach to d2 and
    // e2 and the black pawn below show.
    EXPECT_EQ(listOf([&](SqPair* o) { return pieceMovesOnto(knights, White, squares({"d2", "e2", "f3"}), o); }),
              pairs({{"b1", "d2"}, {"g1", "e2"}, {"g1", "f3"}}));
    const MyPos twoReach =
        build({{"a1", White, King}, {"e8", Black, King}, {"c3", White, Knight}, {"g1", White, Knight}});
    EXPECT_EQ(listOf([&](SqPair* o) { return pieceMovesOnto(twoReach, White, squares({"e2"}), o); }),
              pairs({{"g1", "e2"}, {"c3", "e2"}}));
    const MyPos groups = build({{"b1", White, King}, {"e8", Black, King}, {"a1", White, Queen}, {"h8", White, Knight},
                                {"c1", White, Rook}, {"d2", White, Bishop}});
    EXPECT_EQ(listOf([&](SqPair* o) { return pieceMovesOnto(groups, White, squares({"g6", "c3", "a3", "c5"}), o); }),
              pairs({{"h8", "g6"}, {"d2", "c3"}, {"c1", "c3"}, {"c1", "c5"}, {"a1", "a3"}, {"a1", "c3"}}));
    const MyPos beyond = build({{"a1", White, King}, {"e8", Black, King}, {"d1", White, Rook}, {"d4", Black, Pawn}});
    // The targets are not masked with the mover's own men, so d1a1 is listed though the white king
    // stands on a1. d6 lies behind the black pawn and is not reached.
    EXPECT_EQ(listOf([&](SqPair* o) { return pieceMovesOnto(beyond, White, squares({"d4", "d6", "a1"}), o); }),
              pairs({{"d1", "a1"}, {"d1", "d4"}}));
    EXPECT_TRUE(listOf([&](SqPair* o) { return pieceMovesOnto(beyond, Black, ~uint64_t{0}, o); }).empty());
}

TEST(EvasionLists, CapturesOfAKnightCheckerPawnsFirst) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"d3", Black, Knight}, {"c2", White, Pawn},
                           {"e2", White, Pawn}, {"b4", White, Knight}, {"a6", White, Bishop}, {"d8", White, Rook},
                           {"h7", White, Queen}});
    // Pawn captures come first, then knights, bishops, rooks and queens; the king on e1 is not
    // listed.
    EXPECT_EQ(listOf([&](SqPair* o) { return fCheckTargets(p, White, squares({"d3"}), o); }),
              pairs({{"c2", "d3"}, {"e2", "d3"}, {"b4", "d3"}, {"a6", "d3"}, {"d8", "d3"}, {"h7", "d3"}}));
}

TEST(EvasionLists, BlocksOfAQueenCheckStartWithPawnPushes) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"a5", Black, Queen}, {"b2", White, Pawn},
                           {"c2", White, Pawn}, {"g5", White, Bishop}, {"f1", White, Knight}});
    SqPair capt[maxPairs], blocks[maxPairs];
    // Bishop names the line of the check, the diagonal from a5 to e1. capt gets captures of the
    // checker, here none, and blocks gets moves onto the squares between checker and king.
    const auto [captEnd, blockEnd] = fCheckPieceTargets(Bishop, p, White, sq("a5"), capt, blocks);
    EXPECT_EQ(squaresBetween(Bishop, sq("e1"), sq("a5")), squares({"b4", "c3", "d2"}));
    // Pawn pushes come first, the double push b2b4 included, then pieces by group and origin.
    EXPECT_EQ(std::vector<SqPair>(blocks, blockEnd),
              pairs({{"b2", "b4"}, {"c2", "c3"}, {"f1", "d2"}, {"g5", "d2"}}));
    EXPECT_TRUE(std::vector<SqPair>(capt, captEnd).empty());
}

TEST(EvasionLists, PinnedMenAreNeverListed) {
    MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"e4", Black, Rook}, {"d2", White, Pawn},
                     {"c2", White, Knight}, {"a4", White, Rook}});
    // Only the knight can stand between e4 and e1, on e3; the pawn on d2 cannot reach the e-file.
    EXPECT_EQ(listOf([&](SqPair* o) { return fCheckBlocks(Rook, p, White, sq("e4"), o); }),
              pairs({{"c2", "e3"}}));
    // Pinned men drop out of both lists, so the rook on a4 no longer takes e4 and the knight no
    // longer blocks.
    p.pinned = squares({"c2", "a4"});
    EXPECT_TRUE(listOf([&](SqPair* o) { return fCheckTargets(p, White, squares({"e4"}), o); }).empty());
    EXPECT_TRUE(listOf([&](SqPair* o) { return fCheckBlocks(Rook, p, White, sq("e4"), o); }).empty());
}

TEST(EvasionLists, AdjacentCheckerHasNothingBetween) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"e2", Black, Rook}, {"d3", White, Pawn},
                           {"a2", White, Rook}});
    EXPECT_EQ(squaresBetween(Rook, sq("e1"), sq("e2")), 0u);
    EXPECT_TRUE(listOf([&](SqPair* o) { return fCheckBlocks(Rook, p, White, sq("e2"), o); }).empty());
    // The pawn on d3 attacks only forward, so only the rook on a2 takes e2.
    EXPECT_EQ(listOf([&](SqPair* o) { return fCheckTargets(p, White, squares({"e2"}), o); }), pairs({{"a2", "e2"}}));
}

TEST(EvasionLists, BlackSideReadsItsPiecesFromTheBlackPlane) {
    const MyPos p = build({{"e1", White, King}, {"e8", Black, King}, {"e4", White, Rook}, {"d7", Black, Pawn},
                           {"f5", Black, Pawn}, {"c6", Black, Knight}},
                          sideToMoveBit);
    // The pawn on d7 attacks c6 and e6, so only f5 takes e4. The knight on c6 blocks on e5 or e7.
    EXPECT_EQ(listOf([&](SqPair* o) { return fCheckTargets(p, Black, squares({"e4"}), o); }),
              pairs({{"f5", "e4"}}));
    EXPECT_EQ(listOf([&](SqPair* o) { return fCheckBlocks(Rook, p, Black, sq("e4"), o); }),
              pairs({{"c6", "e5"}, {"c6", "e7"}}));
}

TEST(EvasionLists, EvasionErrorsCarryTheirTexts) {
    // Both functions end in fatal errors whose fixed texts are compared whole.
    EXPECT_EQ(fatalErrorOf([] { genMoveFCheckErr(); }), "genMoveFCheck");
    EXPECT_EQ(fatalErrorOf([] { genMoveFCheckCaseErr(); }),
              "Moves\\Board:(385,22)-(390,63): Non-exhaustive patterns in case\n");
}

// ---------------------------------------------------------------------------------------------
// Random games: every made position keeps key, material and derived fields in step with its board.

namespace {

// Pseudo-legal moves of the side to move, written out plainly (no pins, no checks): enough variety to reach
// captures, promotions, castling and en passant.
std::vector<Move> roughMoves(const MyPos& p, int epTarget) {
    std::vector<Move> r;
    const Color side = sideToMove(p);
    const uint64_t own = side == White ? p.white : p.basicPos.bpblack;
    const uint64_t opp = p.occup & ~own;
    SqPair buf[maxPairs];
    for (int s = 0; s < 64; ++s) {
        if (!(own & bit(s))) continue;
        const Piece f = contentAt(p, s).piece;
        uint64_t t = 0;
        if (f == Pawn) {
            t = (side == White ? whitePawnAttacks[s] : blackPawnAttacks[s]) & opp;
            t |= pawnPushTargets(s, side, p.occup);
            // En passant uses the target square the caller tracks, since moves never write
            // en-passant bits. The captured pawn stands one rank behind the target, seen from the
            // mover.
            if (epTarget >= 0 && ((side == White ? whitePawnAttacks[s] : blackPawnAttacks[s]) & bit(epTarget)))
                r.push_back(makeEnPasMove(s, epTarget, side == White ? epTarget - 8 : epTarget + 8));
        } else {
            t = pieceAttacks(s, f, p.occup) & ~own;
        }
        // The capture flag comes from the enemy board. pairToMove turns pawns reaching the last
        // rank into queen promotions.
        for (SqPair* e = squaresOfBitboard(s, t, buf), *i = buf; i != e; ++i)
            r.push_back(pairToMove(p, *i, (opp & bit(i->to)) != 0));
    }
    const uint64_t e = p.basicPos.bpepcas;
    const uint64_t enemyAttacks = side == White ? p.blAttacs : p.whAttacs;
    const int k = side == White ? 4 : 60;
    // Castling needs the king's home bit and a king not under attack. Each wing also needs its
    // rook bit, a rook of the side on the corner, empty squares between, and the two squares
    // beside the king unattacked. On the long wing the b-file square must be empty but may be
    // attacked.
    if ((e & bit(k)) && !(enemyAttacks & bit(k))) {
        if ((e & bit(k + 3)) && !(p.occup & (bit(k + 1) | bit(k + 2))) && (p.rooks & own & bit(k + 3)) &&
            !(enemyAttacks & (bit(k + 1) | bit(k + 2))))
            r.push_back(side == White ? castleWhiteShort : castleBlackShort);
        if ((e & bit(k - 4)) && !(p.occup & (bit(k - 1) | bit(k - 2) | bit(k - 3))) && (p.rooks & own & bit(k - 4)) &&
            !(enemyAttacks & (bit(k - 1) | bit(k - 2))))
            r.push_back(side == White ? castleWhiteLong : castleBlackLong);
    }
    return r;
}

}  // namespace

TEST(MakeMove, RandomGamesKeepKeyMaterialAndDerivedBoardsInStep) {
    // The fixed seed replays the same 60 games of up to 200 plies on every run.
    std::mt19937_64 rng(118863);
    int specials[4] = {0, 0, 0, 0};
    int captures = 0;
    for (int game = 0; game < 60; ++game) {
        MyPos p = startPos();
        int epTarget = -1;
        for (int ply = 0; ply < 200; ++ply) {
            std::vector<Move> ms = roughMoves(p, epTarget);
            // Make the special moves likely whenever they are there.
            std::vector<Move> special;
            for (Move m : ms)
                if (!isNormalMove(m)) special.push_back(m);
            MyPos q;
            bool made = false;
            // A move whose result lets the new side to move take the other king is struck from
            // both lists and another is drawn. When none is left, the game ends.
            while (!ms.empty() && !made) {
                const bool pickSpecial = !special.empty() && rng() % 2;
                const Move m = pickSpecial ? special[rng() % special.size()] : ms[rng() % ms.size()];
                doFromToMove(m, p, q);
                if (singlePieceTest(q)) {
                    std::erase(ms, m);
                    std::erase(special, m);
                    continue;
                }
                made = true;
                // Bits 12-13 of the move word hold its kind, 1 for castling, 2 for en passant and
                // 3 for promotion, as the messages below name them; 0 counts plain moves.
                specials[(m.w >> 12) & 3]++;
                // Counted against the position before the move, so en-passant captures, whose
                // destination is empty, are left out.
                if (p.occup & bit(moveTo(m))) ++captures;
                const int from = moveFrom(m), to = moveTo(m);
                // A double pawn push leaves the passed square as the target for the next ply only:
                // e2e4, from 12 to 28, gives 20.
                epTarget = (p.pawns & bit(from)) && (to - from == 16 || from - to == 16) ? (from + to) / 2 : -1;
                const std::string where = "game " + std::to_string(game) + " ply " + std::to_string(ply) + " " +
                                          showMove(m);
                expectKeyAndMaterFresh(q, where);
                expectDerivedFieldsMatchBoard(q, where);
                // Moves never put en-passant bits into the state word, which is why the target is
                // tracked here.
                EXPECT_EQ(q.basicPos.bpepcas & enPasBitsMask, 0u) << where;
                EXPECT_EQ((q.basicPos.bpepcas ^ p.basicPos.bpepcas) & sideToMoveBit, sideToMoveBit) << where;
                // The test stops at the first failing position, so that one mismatch does not fill
                // the log.
                if (::testing::Test::HasFailure()) return;
            }
            // A game ends when no move is left or only the two kings remain.
            if (!made || popCount(q.occup) <= 2) break;
            p = q;
        }
    }
    // These totals show that the games really reached captures and each special kind of move.
    EXPECT_GT(captures, 0);
    EXPECT_GT(specials[1], 0) << "castlings";
    EXPECT_GT(specials[2], 0) << "en-passant captures";
    EXPECT_GT(specials[3], 0) << "promotions";
}
