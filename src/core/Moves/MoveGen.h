#pragma once
// Move generation for the search: quiet moves, captures, promotions and castling out of check, the
// answers to a check, the in-check and move-existence tests, pin narrowing, and the generators the
// search does not call (quiet checks, pinned-piece moves). Every list generator appends to a caller's
// buffer and returns the new end; the orders are fixed because the search's node counts depend on them.

#include <cstdint>

#include "Moves/Board.h"
#include "Struct/Struct.h"

// A piece giving check: NormalCheck names the checking pawn, knight, bishop or rook; QueenCheck names
// the line (Bishop: diagonal, Rook: rank or file) along which a queen checks.
struct CheckerKind {
    enum Tag : uint8_t { Normal, Queen } tag;
    Piece piece;
    int square;
    constexpr bool operator==(const CheckerKind&) const = default;
};
// A checking pawn, knight, bishop or rook on square.
constexpr CheckerKind NormalCheck(Piece p, int square) { return {CheckerKind::Normal, p, square}; }
// A queen on square checking along the line of p (Bishop or Rook).
constexpr CheckerKind QueenCheck(Piece p, int square) { return {CheckerKind::Queen, p, square}; }

// Room for the checkers of any position: each opposing man is listed at most once.
constexpr int maxCheckers = 16;

// Quiet moves of side (knights, bishops, rooks, queens, single pushes below the last rank, double
// pushes, king onto unattacked squares); pinned men left out.
SqPair* genQuietMoves(const MyPos& p, Color side, SqPair* out);
// Captures of side, most valuable victim first, then least valuable attacker (stable); no promotions.
SqPair* genCaptMoves(const MyPos& p, Color side, SqPair* out);
// Pawn moves of side onto the last rank: captures origin by origin, then pushes; the caller makes
// them queen promotions.
SqPair* genPromoMoves(const MyPos& p, Color side, SqPair* out);
// Castling moves of side (king side first) as the castling move constants; none when in check.
Move* genCastleMoves(const MyPos& p, Color side, Move* out);

// True when the king of colour c stands attacked.
inline bool sideInCheck(const MyPos& p, Color c) {
    if (p.check == 0) return false;
    return (p.check & (c == White ? p.white : p.basicPos.bpblack)) != 0;
}
// True when the king of the side to move stands attacked.
inline bool inCheck(const MyPos& p) { return sideInCheck(p, sideToMove(p)); }

// The pieces of side's opponent that attack side's king, pawns first, then knights, bishops, rooks,
// queens on diagonals, queens on lines; out needs room for maxCheckers.
CheckerKind* findCheckers(const MyPos& p, Color side, CheckerKind* out);
// Answers to a check on side's king: captures of a single checker, king moves, then blocks of a
// single slider; fatal error "genMoveFCheck" when no piece gives check.
SqPair* genMoveFCheck(const MyPos& p, Color side, SqPair* out);
// True when side (the side to move) has a move: an evasion when in check, else a mobility test.
bool sideCanMove(const MyPos& p, Color side);

// targetsOf(sq) narrowed to the pinner's square of the first pin entry whose line holds sq (the
// opponent's list: blackList for White, whiteList for Black); fatal error "pinningCapt" when none does.
template <class TargetsOf>
uint64_t pinningCapt(const PinDirs& whiteList, const PinDirs& blackList, Color side, TargetsOf&& targetsOf, int sq);
// targetsOf(sq) narrowed to the line of the first pin entry that holds sq; fatal error "pinningDir".
template <class TargetsOf>
uint64_t pinningDir(const PinDirs& whiteList, const PinDirs& blackList, Color side, TargetsOf&& targetsOf, int sq);

// Quiet moves of colour's queens, rooks, bishops and knights (in that order) after which the moved
// piece attacks the other king; pinned men left out.
SqPair* genQuietChecks(const MyPos& p, Color colour, SqPair* out);
// Captures of their pinners by colour's pinned pawns, knights, bishops, rooks and queens.
SqPair* genPinnedCaptMoves(const MyPos& p, Color colour, SqPair* out);
// Quiet moves of colour's pinned pawns, queens, rooks, bishops and knights along their pin lines.
SqPair* genPinnedQuietMoves(const MyPos& p, Color colour, SqPair* out);

// True when m's origin holds a man of the side to move that can reach m's destination by its
// ordinary movement, the destination not holding an own man (killer-move filter; no check test).
bool originSquareTest(const MyPos& p, Move m);

// ---------------------------------------------------------------------------------------------

namespace movegen_detail {
// The first entry of the opponent's pin list whose line holds sq, or nullptr.
inline const PinDir* pinEntryOf(const PinDirs& whiteList, const PinDirs& blackList, Color side, int sq) {
    const PinDirs& list = side == White ? blackList : whiteList;
    const uint64_t b = static_cast<unsigned>(sq) < 64 ? uint64_t{1} << sq : 0;
    for (const PinDir& e : list)
        if ((e.line & b) != 0) return &e;
    return nullptr;
}
}  // namespace movegen_detail

template <class TargetsOf>
uint64_t pinningCapt(const PinDirs& whiteList, const PinDirs& blackList, Color side, TargetsOf&& targetsOf, int sq) {
    const uint64_t t = targetsOf(sq);
    const PinDir* e = movegen_detail::pinEntryOf(whiteList, blackList, side, sq);
    if (e == nullptr) fatalError("pinningCapt");
    const uint64_t pinner = static_cast<uint32_t>(e->dir) < 64 ? uint64_t{1} << e->dir : 0;
    return t & pinner;
}

template <class TargetsOf>
uint64_t pinningDir(const PinDirs& whiteList, const PinDirs& blackList, Color side, TargetsOf&& targetsOf, int sq) {
    const uint64_t t = targetsOf(sq);
    const PinDir* e = movegen_detail::pinEntryOf(whiteList, blackList, side, sq);
    if (e == nullptr) fatalError("pinningDir");
    return t & e->line;
}
