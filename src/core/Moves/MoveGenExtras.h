#pragma once
// The move generators the search does not call: the list of checking pieces, quiet checking moves and
// the moves of pinned pieces, with the pin narrowing they use. Apart from Moves/MoveGen.h because nothing
// in the programs calls them, only their tests do (the evasion generator finds its checkers with the
// same code inside MoveGen.cpp). Defined in MoveGen.cpp beside the generators whose helpers they share.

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

// The pieces of side's opponent that attack side's king, pawns first, then knights, bishops, rooks,
// queens on diagonals, queens on lines; out needs room for maxCheckers.
CheckerKind* findCheckers(const MyPos& p, Color side, CheckerKind* out);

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
