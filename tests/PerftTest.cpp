// Leaf counts of the engine's generators and make-move against a slow, independent reference.
//
// The engine generates neither en passant nor under-promotion, so published counts hold only where
// neither can occur. The reference below is written from the rules alone on a plain square array: it
// leaves out en passant and promotes to a queen only, and so counts exactly what the engine must.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/MoveGen.h"
#include "Moves/Moves.h"
#include "tools/PerftCount.h"

#include "TestSupport.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reference: board of 64 signed codes (+ White, - Black; 1 pawn .. 6 king), castling rights K Q k q.

namespace ref {

enum : int { P = 1, N = 2, B = 3, R = 4, Q = 5, K = 6 };

struct Pos {
    std::array<int, 64> sq{};
    int side = 1;  // +1 White, -1 Black
    bool castle[4] = {false, false, false, false};  // K Q k q
};

struct Mv {
    int from, to, promo;  // promo: 0 or Q
    int castle;           // -1, or 0..3 as K Q k q
};

bool onBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// True when a man of colour `by` attacks square s.
bool attacked(const Pos& p, int s, int by) {
    const int f = s % 8, r = s / 8;
    // A pawn of colour `by` attacks s from one rank behind it (as seen from that side).
    const int pr = r - by;
    for (int df : {-1, 1})
        if (onBoard(f + df, pr) && p.sq[pr * 8 + f + df] == by * P) return true;
    static const int kn[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (auto& d : kn)
        if (onBoard(f + d[0], r + d[1]) && p.sq[(r + d[1]) * 8 + f + d[0]] == by * N) return true;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && onBoard(f + df, r + dr) && p.sq[(r + dr) * 8 + f + df] == by * K) return true;
    static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 8; ++i) {
        const bool straight = i < 4;
        for (int ff = f + dirs[i][0], rr = r + dirs[i][1]; onBoard(ff, rr); ff += dirs[i][0], rr += dirs[i][1]) {
            const int c = p.sq[rr * 8 + ff];
            if (c == 0) continue;
            if (c == by * Q || c == by * (straight ? R : B)) return true;
            break;
        }
    }
    return false;
}

int kingSquare(const Pos& p, int colour) {
    for (int s = 0; s < 64; ++s)
        if (p.sq[s] == colour * K) return s;
    return -1;
}

void pseudoMoves(const Pos& p, std::vector<Mv>& out) {
    const int us = p.side;
    for (int s = 0; s < 64; ++s) {
        const int c = p.sq[s] * us;
        if (c <= 0) continue;
        const int f = s % 8, r = s / 8;
        auto add = [&](int to) {
            const int t = p.sq[to] * us;
            if (t > 0) return false;
            out.push_back({s, to, 0, -1});
            return t == 0;
        };
        if (c == P) {
            const int lastRank = us > 0 ? 7 : 0;
            const int startRank = us > 0 ? 1 : 6;
            const int r1 = r + us;
            if (onBoard(f, r1) && p.sq[r1 * 8 + f] == 0) {
                out.push_back({s, r1 * 8 + f, r1 == lastRank ? int(Q) : 0, -1});
                const int r2 = r + 2 * us;
                if (r == startRank && p.sq[r2 * 8 + f] == 0) out.push_back({s, r2 * 8 + f, 0, -1});
            }
            for (int df : {-1, 1})
                if (onBoard(f + df, r1) && p.sq[r1 * 8 + f + df] * us < 0)
                    out.push_back({s, r1 * 8 + f + df, r1 == lastRank ? int(Q) : 0, -1});
        } else if (c == N || c == K) {
            for (int df = -2; df <= 2; ++df)
                for (int dr = -2; dr <= 2; ++dr) {
                    const int a = std::abs(df), b = std::abs(dr);
                    const bool ok = c == N ? (a == 1 && b == 2) || (a == 2 && b == 1) : (a <= 1 && b <= 1 && (a || b));
                    if (ok && onBoard(f + df, r + dr)) add((r + dr) * 8 + f + df);
                }
        } else {
            static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            for (int i = 0; i < 8; ++i) {
                if ((c == R && i >= 4) || (c == B && i < 4)) continue;
                for (int ff = f + dirs[i][0], rr = r + dirs[i][1]; onBoard(ff, rr); ff += dirs[i][0], rr += dirs[i][1])
                    if (!add(rr * 8 + ff)) break;
            }
        }
    }
    // Castling: rights, empty squares between king and rook, and the king neither in check nor
    // crossing or reaching an attacked square.
    const int home = us > 0 ? 0 : 56;
    const int them = -us;
    const int ks = us > 0 ? 0 : 2;
    if (p.castle[ks] && p.sq[home + 5] == 0 && p.sq[home + 6] == 0 && !attacked(p, home + 4, them) &&
        !attacked(p, home + 5, them) && !attacked(p, home + 6, them))
        out.push_back({home + 4, home + 6, 0, ks});
    if (p.castle[ks + 1] && p.sq[home + 1] == 0 && p.sq[home + 2] == 0 && p.sq[home + 3] == 0 &&
        !attacked(p, home + 4, them) && !attacked(p, home + 3, them) && !attacked(p, home + 2, them))
        out.push_back({home + 4, home + 2, 0, ks + 1});
}

Pos make(const Pos& p, const Mv& m) {
    Pos n = p;
    n.sq[m.to] = m.promo ? p.side * m.promo : p.sq[m.from];
    n.sq[m.from] = 0;
    if (m.castle >= 0) {
        const int home = m.castle < 2 ? 0 : 56;
        const bool kingSide = m.castle % 2 == 0;
        n.sq[home + (kingSide ? 5 : 3)] = n.sq[home + (kingSide ? 7 : 0)];
        n.sq[home + (kingSide ? 7 : 0)] = 0;
    }
    for (int s : {m.from, m.to}) {
        if (s == 4) n.castle[0] = n.castle[1] = false;
        if (s == 7) n.castle[0] = false;
        if (s == 0) n.castle[1] = false;
        if (s == 60) n.castle[2] = n.castle[3] = false;
        if (s == 63) n.castle[2] = false;
        if (s == 56) n.castle[3] = false;
    }
    n.side = -p.side;
    return n;
}

uint64_t perft(const Pos& p, int depth) {
    if (depth == 0) return 1;
    std::vector<Mv> ms;
    ms.reserve(64);
    pseudoMoves(p, ms);
    uint64_t n = 0;
    for (const Mv& m : ms) {
        const Pos q = make(p, m);
        if (attacked(q, kingSquare(q, p.side), q.side)) continue;
        n += perft(q, depth - 1);
    }
    return n;
}

Pos fromFen(const std::string& fen) {
    Pos p;
    int s = 56;
    std::size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        const char ch = fen[i];
        if (ch == '/') {
            s -= 16;
        } else if (ch >= '1' && ch <= '8') {
            s += ch - '0';
        } else {
            const std::string letters = "pnbrqk";
            const auto k = letters.find(static_cast<char>(std::tolower(ch)));
            p.sq[s++] = (static_cast<int>(k) + 1) * (std::isupper(ch) ? 1 : -1);
        }
    }
    p.side = fen[i + 1] == 'w' ? 1 : -1;
    const std::string rights = fen.substr(i + 3, fen.find(' ', i + 3) - (i + 3));
    // A right counts only with its king and rook at home.
    p.castle[0] = rights.find('K') != std::string::npos && p.sq[4] == K && p.sq[7] == R;
    p.castle[1] = rights.find('Q') != std::string::npos && p.sq[4] == K && p.sq[0] == R;
    p.castle[2] = rights.find('k') != std::string::npos && p.sq[60] == -K && p.sq[63] == -R;
    p.castle[3] = rights.find('q') != std::string::npos && p.sq[60] == -K && p.sq[56] == -R;
    return p;
}

}  // namespace ref

// ---------------------------------------------------------------------------------------------

struct Tables {
    Tables() { initTables(); }
};
const Tables tables;

uint64_t enginePerft(const std::string& fen, int depth) {
    std::vector<MyPos> stack(static_cast<std::size_t>(depth) + 1);
    stack[0] = positionOf(fen);
    PerftStats stats;
    perftCount(stack.data(), depth, stats);
    return stats.leaves;
}

struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    uint64_t expected;
};

// Castling on both wings, with en-passant and under-promotion chances the engine leaves out.
const char* const middlegameFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Pins along ranks and diagonals, and checks from pawns.
const char* const rookEndgameFen = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
// Promotions by push and by capture on both sides.
const char* const promotionsFen = "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1";
// Checks, promotions and castling rights for one side; then the same with the colours exchanged.
const char* const checksFen = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const mirroredFen = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";

const PerftCase perftCases[] = {
    {"start, depth 1", startFen, 1, 20},
    {"start, depth 2", startFen, 2, 400},
    {"start, depth 3", startFen, 3, 8902},
    {"start, depth 4", startFen, 4, 197281},
    // 4865609 in full chess, less its 258 en-passant captures.
    {"start, depth 5", startFen, 5, 4865351},
    {"castling middlegame, depth 1", middlegameFen, 1, 48},
    {"castling middlegame, depth 2", middlegameFen, 2, 2038},
    {"castling middlegame, depth 3", middlegameFen, 3, 97766},
    {"castling middlegame, depth 4", middlegameFen, 4, 4068217},
    {"rook endgame, depth 5", rookEndgameFen, 5, 671300},
    {"promotions, depth 4", promotionsFen, 4, 47828},
    {"promotions, depth 5", promotionsFen, 5, 807048},
    {"checks and promotions, depth 4", checksFen, 4, 320639},
    {"mirrored, depth 4", mirroredFen, 4, 320639},
    {"discovered checks, depth 4", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 1806790},
    {"double check at the root, depth 4", "4k3/8/8/8/1b6/5n2/8/R3K2R w KQ - 0 1", 4, 40045},
    {"rank check with pins, depth 4", "4k3/4r3/8/b7/8/2N1B3/3P4/R3K2q w Q - 0 1", 4, 71086},
};

}  // namespace

TEST(Perft, ReferenceAgreesWithEveryExpectation) {
    for (const PerftCase& c : perftCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ref::perft(ref::fromFen(c.fen), c.depth), c.expected);
    }
}

TEST(Perft, EngineCountsMatchTheTable) {
    for (const PerftCase& c : perftCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enginePerft(c.fen, c.depth), c.expected);
    }
}

// Walks the tree below fen and checks every move list the search would get: no move twice, and every pawn
// move onto the last rank a queen promotion (in check too, where evasions arrive as plain pairs).
void checkListsBelow(const MyPos& p, int depth, int& lists) {
    Move moves[perftListRoom];
    Move* const end = searchMoves(p, moves);
    ++lists;
    std::set<uint32_t> seen;
    for (Move* m = moves; m != end; ++m) {
        EXPECT_TRUE(seen.insert(m->w).second) << showMove(*m) << " listed twice";
        const int to = moveTo(*m);
        const bool pawnMove = (p.pawns >> moveFrom(*m)) & 1;
        if (pawnMove && (to < 8 || to >= 56)) {
            EXPECT_TRUE(isPromotion(*m)) << showMove(*m) << " leaves a pawn on the last rank";
            EXPECT_EQ(promoPiece(*m), Queen);
        }
    }
    if (depth == 0) return;
    for (Move* m = moves; m != end; ++m) {
        MyPos next;
        doFromToMove(*m, p, next);
        if (!singlePieceTest(next)) checkListsBelow(next, depth - 1, lists);
    }
}

TEST(Perft, MoveListsHoldNoMoveTwiceAndPromoteEveryPawnOnTheLastRank) {
    const char* fens[] = {
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        // Checks along the back rank that pawns answer by taking or blocking with a promotion.
        "1r5K/P1P5/8/8/8/8/8/k7 w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        MyPos p = fenToPositionOrFail(fen);
        refreshPosition(p);
        int lists = 0;
        checkListsBelow(p, 2, lists);
        EXPECT_GT(lists, 1);
    }
}

TEST(Perft, EvasionThatPromotesBecomesAQueenPromotion) {
    // The black rook on b8 checks the king on h8 along the rank; a7xb8 and c7xb8 take it and promote,
    // c7-c8 blocks and promotes.
    MyPos p = fenToPositionOrFail("1r5K/P1P5/8/8/8/8/8/k7 w - - 0 1");
    refreshPosition(p);
    ASSERT_TRUE(inCheck(p));
    Move moves[perftListRoom];
    Move* const end = searchMoves(p, moves);
    std::vector<std::string> texts;
    for (Move* m = moves; m != end; ++m) texts.push_back(showMove(*m));
    EXPECT_EQ(texts, (std::vector<std::string>{"a7b8q", "c7b8q", "h8g7", "h8h7", "c7c8q"}));
}

#ifdef PERFT_PATH
namespace {
// Runs the perft tool and returns its standard output and exit status.
std::pair<std::string, int> runPerftTool(const std::string& args) {
    const std::string command = std::string(PERFT_PATH) + " " + args + " 2>/dev/null";
    FILE* f = popen(command.c_str(), "r");
    if (f == nullptr) return {"", -1};
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
    const int status = pclose(f);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
}  // namespace

TEST(PerftTool, PrintsTheLeafCountThenItsSpeed) {
    const auto [out, status] = runPerftTool("'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 3");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, out.find('\n')), "8902");
    EXPECT_NE(out.find("9322 moves made in "), std::string::npos) << out;
    EXPECT_NE(out.find(" moves per second"), std::string::npos) << out;
}

TEST(PerftTool, RejectsABadFenAndABadDepth) {
    EXPECT_EQ(runPerftTool("'8/8/8/8/8/8/8/8 w - - 0 1' 2").second, 1);
    EXPECT_EQ(runPerftTool("'4k3/8/8/8/8/8/8/4K3 w - - 0 1' two").second, 2);
    EXPECT_EQ(runPerftTool("'4k3/8/8/8/8/8/8/4K3 w - - 0 1'").second, 2);
}
#endif
