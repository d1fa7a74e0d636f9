// fuzzpos: legal positions for fuzzing the engine, and a judge of the moves it answers with.
//
//   fuzzpos gen SEED N   writes N legal positions as FEN lines: the ends of random games from the start
//                        position, and random placements rich in queens, promotions, checks and pins
//   fuzzpos check        reads "FEN<TAB>move" or "FEN<TAB>moves played first<TAB>move" lines and answers
//                        each with "legal" or "illegal: <why>", flushed line by line so a driver can ask
//                        one question at a time
//   fuzzpos moves        reads FEN lines and writes the legal moves of each, for reducing failures by hand
//
// Legality comes from the engine's own complete move list (en passant and under-promotions included),
// the one the engine itself uses to accept the interface's moves.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Driver/GuiMoves.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Struct/Struct.h"
#include "Struct/StructExtras.h"

namespace {

using Rng = std::mt19937_64;

int randBelow(Rng& rng, int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }
bool chance(Rng& rng, int percent) { return randBelow(rng, 100) < percent; }

char pieceLetter(Color c, Piece p) {
    static constexpr char letters[] = "pnbrqk";
    const char l = letters[pieceIdx(p)];
    return c == White ? static_cast<char>(l - 'a' + 'A') : l;
}

std::string squareText(int sq) { return {static_cast<char>('a' + sq % 8), static_cast<char>('1' + sq / 8)}; }

// The board's state word keeps a castling right as the bits of its king and rook squares together.
std::string castlingText(uint64_t e) {
    std::string s;
    if ((e & 0x90ULL) == 0x90ULL) s += 'K';
    if ((e & 0x11ULL) == 0x11ULL) s += 'Q';
    if ((e & 0x9000000000000000ULL) == 0x9000000000000000ULL) s += 'k';
    if ((e & 0x1100000000000000ULL) == 0x1100000000000000ULL) s += 'q';
    return s.empty() ? "-" : s;
}

// FEN text of p; the board does not keep the en-passant square or the move number, so they are given.
std::string fenOf(const MyPos& p, int epTarget, int moveNumber) {
    std::string s;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const SquareContent c = squareContentOf(p, rank * 8 + file);
            if (!c.busy) {
                ++empty;
                continue;
            }
            if (empty > 0) s += static_cast<char>('0' + empty);
            empty = 0;
            s += pieceLetter(c.color, c.piece);
        }
        if (empty > 0) s += static_cast<char>('0' + empty);
        if (rank > 0) s += '/';
    }
    const uint64_t e = p.basicPos.bpepcas;
    s += sideToMove(p) == White ? " w " : " b ";
    s += castlingText(e);
    s += ' ';
    s += epTarget >= 0 ? squareText(epTarget) : "-";
    s += ' ';
    s += std::to_string((e & halfMoveClockMask) >> 8);
    s += ' ';
    s += std::to_string(moveNumber);
    return s;
}

struct Legal {
    std::array<Move, maxLegalMoves> moves;
    int count = 0;
};

Legal legalOf(const MyPos& p, int epTarget) {
    Legal l;
    l.count = legalMoves(p, epTarget, l.moves.data());
    return l;
}

bool isCapture(const MyPos& p, Move m) { return isEnPassant(m) || (p.occup & bit(moveTo(m))) != 0; }

// Uniform choice would hardly ever reach promotions, castling or en passant before a game dies out;
// weighting the rare kinds up makes the fuzzed positions full of them.
Move pickGameMove(Rng& rng, const MyPos& p, const Legal& l) {
    std::vector<int> weights(static_cast<std::size_t>(l.count));
    int total = 0;
    for (int i = 0; i < l.count; ++i) {
        const Move m = l.moves[static_cast<std::size_t>(i)];
        int w = 4;
        if (isCapture(p, m)) w = 10;
        if (isPromotion(m)) w = 40;
        if (isCastle(m) || isEnPassant(m)) w = 60;
        if (p.pawns & bit(moveFrom(m))) w += 6;
        MyPos next = doFromToMove(m, p);
        if (next.check != 0) w += 12;
        weights[static_cast<std::size_t>(i)] = w;
        total += w;
    }
    int r = randBelow(rng, total);
    for (int i = 0; i < l.count; ++i) {
        r -= weights[static_cast<std::size_t>(i)];
        if (r < 0) return l.moves[static_cast<std::size_t>(i)];
    }
    return l.moves[0];
}

// The end of a random game of up to maxPlies plies; games that end in mate or stalemate are kept.
std::string randomGameFen(Rng& rng, int maxPlies) {
    MyPos p = startPosition();
    refreshPosition(p);
    int ep = -1;
    const int plies = randBelow(rng, maxPlies + 1);
    for (int i = 0; i < plies; ++i) {
        const Legal l = legalOf(p, ep);
        if (l.count == 0) break;
        const Move m = pickGameMove(rng, p, l);
        const int nextEp = enPassantTargetAfter(p, m);
        p = doFromToMove(m, p);
        // Only a square on which a capture is possible is written, as a game record would.
        ep = nextEp;
        if (ep >= 0 && legalOf(p, -1).count == legalOf(p, ep).count) ep = -1;
    }
    return fenOf(p, ep, 1);
}

struct Placer {
    std::array<std::optional<std::pair<Color, Piece>>, 64> board;
    std::array<int, 2> men{0, 0};
    std::array<int, 2> king{-1, -1};

    bool free(int sq) const { return sq >= 0 && sq < 64 && !board[static_cast<std::size_t>(sq)]; }
    bool put(int sq, Color c, Piece p) {
        if (!free(sq) || men[c] >= 16) return false;
        if (p == Pawn && (sq < 8 || sq >= 56)) return false;
        board[static_cast<std::size_t>(sq)] = std::pair{c, p};
        ++men[c];
        if (p == King) king[c] = sq;
        return true;
    }
};

constexpr int rayStep[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The square n steps from sq along ray r, or -1 off the board.
int alongRay(int sq, int r, int n) {
    const int f = sq % 8 + rayStep[r][0] * n;
    const int k = sq / 8 + rayStep[r][1] * n;
    return f < 0 || f > 7 || k < 0 || k > 7 ? -1 : k * 8 + f;
}

// A slider of the other colour beyond a man of colour c on one of c's king rays: the man is pinned,
// or, if it is the opponent's, the line is a discovered check waiting for it to move.
void placePin(Rng& rng, Placer& pl, Color c, Color manColour) {
    const int k = pl.king[c];
    const int r = randBelow(rng, 8);
    const int near = 1 + randBelow(rng, 3);
    const int far = near + 1 + randBelow(rng, 4);
    for (int n = 1; n < far; ++n) {
        const int sq = alongRay(k, r, n);
        if (sq < 0 || (n != near && !pl.free(sq))) return;
    }
    const int manSq = alongRay(k, r, near);
    const int sliderSq = alongRay(k, r, far);
    if (!pl.free(manSq) || !pl.free(sliderSq)) return;
    static constexpr Piece men[] = {Pawn, Knight, Bishop, Rook, Queen, Queen};
    const Piece slider = chance(rng, 50) ? Queen : (r < 4 ? Rook : Bishop);
    if (!pl.put(manSq, manColour, men[randBelow(rng, 6)])) return;
    pl.put(sliderSq, otherColor(c), slider);
}

// A man of the other colour that attacks c's king.
void placeChecker(Rng& rng, Placer& pl, Color c) {
    const int k = pl.king[c];
    const Color them = otherColor(c);
    const int kind = randBelow(rng, 3);
    if (kind == 0) {
        static constexpr int jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
        const int j = randBelow(rng, 8);
        const int f = k % 8 + jumps[j][0];
        const int r = k / 8 + jumps[j][1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8) pl.put(r * 8 + f, them, Knight);
    } else if (kind == 1) {
        const int forward = c == White ? 8 : -8;  // a pawn checks from in front of the king
        const int f = k % 8 + (chance(rng, 50) ? 1 : -1);
        if (f >= 0 && f < 8) pl.put(k - k % 8 + f + forward, them, Pawn);
    } else {
        const int r = randBelow(rng, 8);
        const int far = 1 + randBelow(rng, 6);
        for (int n = 1; n < far; ++n) {
            const int sq = alongRay(k, r, n);
            if (sq < 0 || !pl.free(sq)) return;
        }
        const int sq = alongRay(k, r, far);
        if (sq >= 0) pl.put(sq, them, chance(rng, 50) ? Queen : (r < 4 ? Rook : Bishop));
    }
}

// Men on random squares; promotion-hungry pawns stand on the ranks before the last one.
void placeMen(Rng& rng, Placer& pl, Color c, int count, bool queenHeavy) {
    static constexpr Piece mix[] = {Pawn, Pawn, Pawn, Knight, Bishop, Rook, Queen};
    for (int i = 0; i < count; ++i) {
        Piece p = mix[randBelow(rng, 7)];
        if (queenHeavy && chance(rng, 50)) p = Queen;
        int sq = randBelow(rng, 64);
        if (p == Pawn && chance(rng, 35)) sq = (c == White ? 48 : 8) + randBelow(rng, 8);
        pl.put(sq, c, p);
    }
}

std::string placementFen(const Placer& pl, Color toMove, const std::string& castling, int ep, int clock) {
    std::string s;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const auto& o = pl.board[static_cast<std::size_t>(rank * 8 + file)];
            if (!o) {
                ++empty;
                continue;
            }
            if (empty > 0) s += static_cast<char>('0' + empty);
            empty = 0;
            s += pieceLetter(o->first, o->second);
        }
        if (empty > 0) s += static_cast<char>('0' + empty);
        if (rank > 0) s += '/';
    }
    s += toMove == White ? " w " : " b ";
    s += castling.empty() ? "-" : castling;
    s += ' ';
    s += ep >= 0 ? squareText(ep) : "-";
    s += ' ';
    s += std::to_string(clock);
    s += " 1";
    return s;
}

// Castling rights for kings and rooks that stand at home (the FEN reader drops the others anyway).
std::string placementCastling(Rng& rng, const Placer& pl) {
    auto at = [&](int sq, Color c, Piece p) {
        const auto& o = pl.board[static_cast<std::size_t>(sq)];
        return o && o->first == c && o->second == p;
    };
    std::string s;
    if (at(4, White, King) && at(7, White, Rook) && chance(rng, 80)) s += 'K';
    if (at(4, White, King) && at(0, White, Rook) && chance(rng, 80)) s += 'Q';
    if (at(60, Black, King) && at(63, Black, Rook) && chance(rng, 80)) s += 'k';
    if (at(60, Black, King) && at(56, Black, Rook) && chance(rng, 80)) s += 'q';
    return s;
}

// An en-passant square behind a pawn of the side not to move that could just have made its double step.
int placementEp(Rng& rng, Placer& pl, Color toMove) {
    const Color them = otherColor(toMove);
    const int rank = toMove == White ? 4 : 3;       // where their pawn stands after the double step
    const int behind = toMove == White ? 8 : -8;    // towards the square it came from
    const int f = randBelow(rng, 8);
    const int pawnSq = rank * 8 + f;
    if (!pl.free(pawnSq + behind) || !pl.free(pawnSq + 2 * behind)) return -1;
    const auto& o = pl.board[static_cast<std::size_t>(pawnSq)];
    if (!o) {
        if (!pl.put(pawnSq, them, Pawn)) return -1;
    } else if (o->first != them || o->second != Pawn) {
        return -1;
    }
    // A capturing pawn beside it makes the square matter.
    const int side = f == 0 ? 1 : (f == 7 ? -1 : (chance(rng, 50) ? 1 : -1));
    pl.put(pawnSq + side, toMove, Pawn);
    return pawnSq + behind;
}

std::optional<std::string> randomPlacementFen(Rng& rng) {
    Placer pl;
    const Color toMove = chance(rng, 50) ? White : Black;
    const bool homeKings = chance(rng, 30);
    const int wk = homeKings ? 4 : randBelow(rng, 64);
    const int bk = homeKings ? 60 : randBelow(rng, 64);
    if (std::abs(wk % 8 - bk % 8) <= 1 && std::abs(wk / 8 - bk / 8) <= 1) return std::nullopt;
    pl.put(wk, White, King);
    pl.put(bk, Black, King);
    if (homeKings) {
        for (int sq : {0, 7}) if (chance(rng, 70)) pl.put(sq, White, Rook);
        for (int sq : {56, 63}) if (chance(rng, 70)) pl.put(sq, Black, Rook);
    }
    const bool queenHeavy = chance(rng, 40);
    for (int i = randBelow(rng, 4); i > 0; --i) placePin(rng, pl, toMove, toMove);
    for (int i = randBelow(rng, 2); i > 0; --i) placePin(rng, pl, otherColor(toMove), otherColor(toMove));
    if (chance(rng, 25)) placePin(rng, pl, otherColor(toMove), toMove);
    if (chance(rng, 45)) placeChecker(rng, pl, toMove);
    if (chance(rng, 12)) placeChecker(rng, pl, toMove);
    const int ep = chance(rng, 20) ? placementEp(rng, pl, toMove) : -1;
    placeMen(rng, pl, White, randBelow(rng, 16), queenHeavy);
    placeMen(rng, pl, Black, randBelow(rng, 16), queenHeavy);
    const int clock = chance(rng, 85) ? randBelow(rng, 10) : 90 + randBelow(rng, 20);
    const std::string text = placementFen(pl, toMove, placementCastling(rng, pl), ep, clock);

    FenResult r = fenToPosition(text);
    if (!r.ok()) return std::nullopt;
    MyPos p = r.pos;
    refreshPosition(p);
    if (singlePieceTest(p)) return std::nullopt;
    // A check by three or more men never arises in a game (two can, by a discovered check).
    if (p.check != 0) {
        const uint64_t kingSq = p.kings & (toMove == White ? p.white : (p.occup & ~p.white));
        int checkers = 0;
        for (int sq : bitSquares(p.occup & ~(toMove == White ? p.white : (p.occup & ~p.white)))) {
            const SquareContent c = squareContentOf(p, sq);
            const uint64_t att = c.piece == Pawn ? pawnAttacks(c.color, sq) : pieceAttacks(sq, c.piece, p.occup);
            if (att & kingSq) ++checkers;
        }
        if (checkers > 2) return std::nullopt;
    }
    const int epTarget = fenEnPassantTarget(p, text);
    if (legalOf(p, epTarget).count == 0 && !chance(rng, 15)) return std::nullopt;
    return text;
}

int generate(uint64_t seed, long count) {
    Rng rng(seed);
    for (long i = 0; i < count;) {
        std::optional<std::string> fen;
        if (chance(rng, 50)) {
            static constexpr int lengths[] = {6, 30, 80, 160, 300};
            fen = randomGameFen(rng, lengths[randBelow(rng, 5)]);
        } else {
            fen = randomPlacementFen(rng);
        }
        if (!fen) continue;
        std::printf("%s\n", fen->c_str());
        ++i;
    }
    return 0;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

std::optional<Move> parseMove(std::string_view t) {
    auto sq = [](char f, char r) { return f >= 'a' && f <= 'h' && r >= '1' && r <= '8' ? (r - '1') * 8 + (f - 'a') : -1; };
    if (t.size() != 4 && t.size() != 5) return std::nullopt;
    const int from = sq(t[0], t[1]);
    const int to = sq(t[2], t[3]);
    if (from < 0 || to < 0) return std::nullopt;
    const Move m = makeMove(from, to);
    if (t.size() == 4) return m;
    switch (t[4]) {
        case 'q': return makePromoMove(Queen, from, to);
        case 'r': return makePromoMove(Rook, from, to);
        case 'b': return makePromoMove(Bishop, from, to);
        case 'n': return makePromoMove(Knight, from, to);
        default: return std::nullopt;
    }
}

// The position a FEN and a list of moves lead to, with its en-passant square, or the reason there is none.
struct Reached {
    MyPos pos;
    int ep = -1;
    std::string error;
};

Reached reach(const std::string& fen, const std::string& movesText) {
    Reached r;
    FenResult f = fenToPosition(fen);
    if (!f.ok()) {
        r.error = "bad FEN: " + f.error;
        return r;
    }
    r.pos = f.pos;
    refreshPosition(r.pos);
    if (singlePieceTest(r.pos)) {
        r.error = "bad FEN: the side not to move is in check";
        return r;
    }
    r.ep = fenEnPassantTarget(r.pos, fen);
    std::istringstream words(movesText);
    std::string w;
    while (words >> w) {
        const std::optional<Move> gui = parseMove(w);
        const std::optional<Move> m = gui ? legalMoveFor(r.pos, r.ep, *gui) : std::nullopt;
        if (!m) {
            r.error = "played move " + w + " is illegal";
            return r;
        }
        r.ep = enPassantTargetAfter(r.pos, *m);
        r.pos = doFromToMove(*m, r.pos);
    }
    return r;
}

int check() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> parts = splitTabs(line);
        if (parts.size() < 2 || parts.size() > 3) {
            std::cout << "illegal: expected FEN<TAB>move or FEN<TAB>moves<TAB>move" << std::endl;
            continue;
        }
        const Reached r = reach(parts[0], parts.size() == 3 ? parts[1] : std::string{});
        if (!r.error.empty()) {
            std::cout << "illegal: " << r.error << std::endl;
            continue;
        }
        const std::string& text = parts.back();
        const std::optional<Move> gui = parseMove(text);
        if (!gui) {
            std::cout << "illegal: \"" << text << "\" is no move" << std::endl;
            continue;
        }
        if (!legalMoveFor(r.pos, r.ep, *gui)) {
            std::cout << "illegal: " << text << " is not legal here" << std::endl;
            continue;
        }
        std::cout << "legal" << std::endl;
    }
    return 0;
}

int listMoves() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> parts = splitTabs(line);
        const Reached r = reach(parts[0], parts.size() >= 2 ? parts[1] : std::string{});
        if (!r.error.empty()) {
            std::cout << "error: " << r.error << std::endl;
            continue;
        }
        const Legal l = legalOf(r.pos, r.ep);
        std::cout << l.count;
        for (int i = 0; i < l.count; ++i) std::cout << ' ' << showMove(l.moves[static_cast<std::size_t>(i)]);
        std::cout << std::endl;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: fuzzpos gen SEED N | fuzzpos check | fuzzpos moves\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    initTables();
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "gen" && argc == 4) {
        char* end1 = nullptr;
        char* end2 = nullptr;
        const unsigned long long seed = std::strtoull(argv[2], &end1, 10);
        const long count = std::strtol(argv[3], &end2, 10);
        if (*end1 != '\0' || *end2 != '\0' || count < 0) return usage();
        return generate(seed, count);
    }
    if (mode == "check" && argc == 2) return check();
    if (mode == "moves" && argc == 2) return listMoves();
    return usage();
}
