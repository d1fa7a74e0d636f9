/*
 * Produces the complete list of legal moves for a position and checks interface moves against it.
 * pseudoLegalMoves generates pawn pushes, captures, en passant, all four promotions, piece moves
 * and castling. legalMoves then plays each move with doFromToMove and drops those that
 * singlePieceTest rejects. legalMoveFor swaps an interface move for the matching generated move
 * word, and legalLinePrefix does this along a line. The en-passant square is not stored on the
 * board, so it is carried alongside: read from the FEN, or derived from the move just played.
 */
#include "Driver/GuiMoves.h"

#include <array>
#include <string>

#include "Moves/Board.h"
#include "Moves/Moves.h"

namespace {

// White's men are their own set; Black's are the occupied squares that bpblack marks.
uint64_t piecesOf(const MyPos& p, Color c) { return c == White ? p.white : (p.occup & p.basicPos.bpblack); }

// Castling of side c on one wing: both castle bits present, the squares between king and rook empty,
// and the king's start, passing and destination squares not attacked.
bool castleAllowed(const MyPos& p, Color c, bool kingSide) {
    // base is the first square of the side's home rank (0 or 56). The king starts at base+4 and
    // the rooks at base+0 or base+7.
    const int base = c == White ? 0 : 56;
    const int king = base + 4;
    const int rook = base + (kingSide ? 7 : 0);
    const uint64_t rights = bit(king) | bit(rook);
    // A castling right is the pair of bits on the king's and rook's start squares; white king-side
    // needs both bit 4 and bit 7.
    if ((p.basicPos.bpepcas & rights) != rights) return false;
    if (!(p.kings & bit(king)) || !(p.rooks & bit(rook)) || !(piecesOf(p, c) & bit(king)) ||
        !(piecesOf(p, c) & bit(rook)))
        return false;
    const uint64_t between = kingSide ? (bit(base + 5) | bit(base + 6)) : (bit(base + 1) | bit(base + 2) | bit(base + 3));
    if (p.occup & between) return false;
    const uint64_t kingPath =
        kingSide ? (bit(king) | bit(base + 5) | bit(base + 6)) : (bit(king) | bit(base + 3) | bit(base + 2));
    // The attack maps are those stored in p, so p must be refreshed.
    const uint64_t enemyAttacks = c == White ? p.blAttacs : p.whAttacs;
    return (enemyAttacks & kingPath) == 0;
}

// Pseudo-legal moves of the side to move; legality (own king not left attacked) is tested by the caller.
int pseudoLegalMoves(const MyPos& p, int epTarget, Move* out) {
    const Color us = sideToMove(p);
    const uint64_t own = piecesOf(p, us);
    const uint64_t enemy = p.occup & ~own;
    const int lastRank = us == White ? 7 : 0;
    const int startRank = us == White ? 1 : 6;
    const int forward = us == White ? 8 : -8;
    int n = 0;
    auto addPawnMove = [&](int from, int to) {
        // A pawn reaching the last rank yields four moves, one for each promotion piece.
        if (to / 8 == lastRank) {
            for (Piece pc : {Queen, Rook, Bishop, Knight}) out[n++] = makePromoMove(pc, from, to);
        } else {
            out[n++] = makeMove(from, to);
        }
    };
    for (int from : bitSquares(own)) {
        const Piece pc = pieceAt(p.basicPos, from);
        if (pc == Pawn) {
            const int one = from + forward;
            if (one >= 0 && one < 64 && !(p.occup & bit(one))) {
                addPawnMove(from, one);
                const int two = one + forward;
                // A double step starts only from the start rank, so two is always on the board.
                if (from / 8 == startRank && !(p.occup & bit(two))) out[n++] = makeMove(from, two);
            }
            for (int to : bitSquares(pawnAttacks(us, from) & enemy)) addPawnMove(from, to);
            if (epTarget >= 0 && (pawnAttacks(us, from) & bit(epTarget)) && !(p.occup & bit(epTarget))) {
                // The captured pawn stands one step behind the target. For White with target 43,
                // it is on 43 - 8 = 35.
                const int captured = epTarget - forward;
                if ((p.pawns & enemy & bit(captured)) != 0) out[n++] = makeEnPasMove(from, epTarget, captured);
            }
        } else {
            // Targets are the piece's attacks given the occupancy, minus the squares holding own
            // men.
            for (int to : bitSquares(pieceAttacks(from, pc, p.occup) & ~own)) out[n++] = makeMove(from, to);
        }
    }
    if (castleAllowed(p, us, true)) out[n++] = castleMove(us, true);
    if (castleAllowed(p, us, false)) out[n++] = castleMove(us, false);
    return n;
}

}  // namespace

// Reads the en-passant field of the FEN, skipping runs of blanks before each field.
int fenEnPassantTarget(const MyPos& p, std::string_view fenText) {
    // The fourth blank-separated field.
    size_t pos = 0;
    std::string_view field;
    for (int i = 0; i < 4; ++i) {
        while (pos < fenText.size() && fenText[pos] == ' ') ++pos;
        const size_t end = fenText.find(' ', pos);
        field = fenText.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? fenText.size() : end;
    }
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h') return -1;
    const Color us = sideToMove(p);
    if (field[1] != (us == White ? '6' : '3')) return -1;
    // Squares count rank*8+file. With Black to move, "e3" gives 2*8+4 = 20, pushed 28 and origin
    // 12.
    const int target = (field[1] - '1') * 8 + (field[0] - 'a');
    const int pushed = us == White ? target - 8 : target + 8;   // the pawn that made the double step
    const int origin = us == White ? target + 8 : target - 8;   // the square it came from
    const uint64_t theirs = piecesOf(p, otherColor(us));
    if (!(p.pawns & theirs & bit(pushed))) return -1;
    if (p.occup & (bit(target) | bit(origin))) return -1;
    return target;
}

int enPassantTargetAfter(const MyPos& p, Move m) {
    if (!isNormalMove(m)) return -1;
    const int from = moveFrom(m);
    const int to = moveTo(m);
    if (!(p.pawns & bit(from))) return -1;
    // A double step differs by 16; its midpoint is the square passed over, for example 12 and 28
    // give 20.
    if (to - from == 16 || from - to == 16) return (from + to) / 2;
    return -1;
}

int legalMoves(const MyPos& p, int epTarget, Move* out) {
    std::array<Move, maxLegalMoves> pseudo;
    const int count = pseudoLegalMoves(p, epTarget, pseudo.data());
    int n = 0;
    MyPos next;
    for (int i = 0; i < count; ++i) {
        doFromToMove(pseudo[static_cast<size_t>(i)], p, next);
        // A move is kept only when singlePieceTest does not flag the position after it, i.e. the
        // mover's king is not left attacked.
        if (!singlePieceTest(next)) out[n++] = pseudo[static_cast<size_t>(i)];
    }
    return n;
}

std::optional<Move> legalMoveFor(const MyPos& p, int epTarget, Move guiMove) {
    std::array<Move, maxLegalMoves> moves;
    const int n = legalMoves(p, epTarget, moves.data());
    for (int i = 0; i < n; ++i) {
        const Move m = moves[static_cast<size_t>(i)];
        // Matching uses only origin, destination and promotion. The returned word therefore
        // carries the generated move's en-passant or castling form.
        if (moveFrom(m) != moveFrom(guiMove) || moveTo(m) != moveTo(guiMove)) continue;
        if (isPromotion(m) != isPromotion(guiMove)) continue;
        if (isPromotion(m) && promoPiece(m) != promoPiece(guiMove)) continue;
        return m;
    }
    return std::nullopt;
}

std::vector<Move> legalLinePrefix(const std::vector<Move>& line, const MyPos& root, int epTarget) {
    if (line.empty()) return {};
    // The first move is kept even when it is illegal; in that case it is the whole result.
    std::vector<Move> kept{line.front()};
    const std::optional<Move> first = legalMoveFor(root, epTarget, line.front());
    if (!first) return kept;
    MyPos cur = doFromToMove(*first, root);
    // enPassantTargetAfter looks for a pawn on the origin square of the position before the move.
    // That is why each target is taken before cur advances.
    epTarget = enPassantTargetAfter(root, *first);
    for (size_t i = 1; i < line.size(); ++i) {
        const std::optional<Move> legal = legalMoveFor(cur, epTarget, line[i]);
        if (!legal) break;
        kept.push_back(line[i]);
        epTarget = enPassantTargetAfter(cur, *legal);
        cur = doFromToMove(*legal, cur);
    }
    return kept;
}
