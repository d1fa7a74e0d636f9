#include "Moves/Board.h"
#include "Moves/BoardExtras.h"

#include <string>

#include "Hash/Zobrist.h"
#include "Moves/BitBoards.h"
#include "Moves/BoardPrinter.h"
#include "Moves/Moves.h"

namespace {

constexpr uint64_t lastRanks = 0xFF000000000000FFULL;

inline Color colorAt(uint64_t whiteBoard, int sq) { return (whiteBoard >> sq) & 1 ? White : Black; }

// Fails as checkedPieceAt does when the occupied square sq decodes to no piece. A query that needs only
// the square's colour still stops on a board that disagrees with its occupancy instead of answering.
inline void validatePieceCode(const BPos& b, int sq) { (void)checkedPieceAt(b, sq); }

// Bit dst of the result is bit src of w, bit src is cleared: the moving piece's plane bits travel and overwrite
// whatever stood on dst.
inline uint64_t moveSquareBit(uint64_t w, int src, int dst) {
    const uint64_t moved = ((w >> src) & 1) << dst;
    return (w & ~(bit(src) | bit(dst))) | moved;
}

inline BPos moveBoardWords(const BPos& b, int src, int dst) {
    return BPos{moveSquareBit(b.bpblack, src, dst), moveSquareBit(b.bpslide, src, dst),
                moveSquareBit(b.bpkkrq, src, dst), moveSquareBit(b.bpdiag, src, dst), b.bpepcas};
}

inline KeyMater takeOff(KeyMater km, Color c, Piece f, int sq) {
    return KeyMater{km.zobkey ^ zobPiece(c, f, sq), km.mater - pieceMaterial(c, f)};
}

inline KeyMater putOn(KeyMater km, Color c, Piece f, int sq) {
    return KeyMater{km.zobkey ^ zobPiece(c, f, sq), km.mater + pieceMaterial(c, f)};
}

// placeKeyMater on loose boards: the occupant of sq (from occupBoard, whiteBoard and b) leaves, (c, f) arrives.
inline KeyMater replaceOn(int sq, Color c, Piece f, const BPos& b, uint64_t whiteBoard, uint64_t occupBoard,
                          KeyMater km) {
    if (occupBoard & bit(sq)) km = takeOff(km, colorAt(whiteBoard, sq), checkedPieceAt(b, sq), sq);
    return putOn(km, c, f, sq);
}

// Rewrites the colour and code bits of sq for (c, f); the state word is left alone.
inline void writePlanes(BPos& b, int sq, Color c, Piece f) {
    const uint64_t s = bit(sq);
    b.bpblack = c == Black ? b.bpblack | s : b.bpblack & ~s;
    b.bpslide = isSlide(f) ? b.bpslide | s : b.bpslide & ~s;
    b.bpkkrq = isKkrq(f) ? b.bpkkrq | s : b.bpkkrq & ~s;
    b.bpdiag = isDiag(f) ? b.bpdiag | s : b.bpdiag & ~s;
}

// Pawn and knight maps by shifting the whole set at once; the union equals that of the per-square tables.
constexpr uint64_t notFileAB = 0xFCFCFCFCFCFCFCFCULL;
constexpr uint64_t notFileGH = 0x3F3F3F3F3F3F3F3FULL;

inline uint64_t whitePawnSetAttacks(uint64_t pawns) { return ((pawns & notFileA) << 7) | ((pawns & notFileH) << 9); }

inline uint64_t blackPawnSetAttacks(uint64_t pawns) { return ((pawns & notFileA) >> 9) | ((pawns & notFileH) >> 7); }

inline uint64_t knightSetAttacks(uint64_t n) {
    return ((n & notFileH) << 17) | ((n & notFileA) << 15) | ((n & notFileGH) << 10) | ((n & notFileAB) << 6) |
           ((n & notFileA) >> 17) | ((n & notFileH) >> 15) | ((n & notFileAB) >> 10) | ((n & notFileGH) >> 6);
}

template <uint64_t (*attacksOf)(int, uint64_t)>
inline uint64_t sliderSetAttacks(uint64_t pieces, uint64_t occ) {
    uint64_t acc = 0;
    while (pieces) acc |= attacksOf(popLsb(pieces), occ);
    return acc;
}

// A refreshed position has one king per colour; a side without one (only in hand-built records) attacks nothing
// rather than the squares around h8.
inline uint64_t kingMapOf(uint64_t king) { return king ? kingAttacks[lsb(king)] : 0; }

[[noreturn]] void srcFieldEmptyError(int src, int dst, const BPos& b, const BPos& moved) {
    fatalError("Src field empty: " + std::to_string(src) + " dst " + std::to_string(dst) + " in pos\n" +
               showBoard(b.bpblack, b.bpslide, b.bpkkrq, b.bpdiag) + "resulting pos:\n" +
               showBoard(moved.bpblack, moved.bpslide, moved.bpkkrq, moved.bpdiag));
}

// Fixed texts: the system's exact fatal-error messages of a move whose piece is missing, which the tests
// compare byte for byte. The locations in them ("Moves\Board:784:11-36") are part of the text and name no
// line of this tree.
constexpr const char* castleKingMissingText =
    "Moves\\Board:784:11-36: Irrefutable pattern failed for pattern Busy col fig\n";
constexpr const char* castleRookMissingText =
    "Moves\\Board:785:11-36: Irrefutable pattern failed for pattern Busy co1 fi1\n";
constexpr const char* promotingPawnMissingText =
    "Moves\\Board:755:11-37: Irrefutable pattern failed for pattern Busy col fig\n";
constexpr const char* enPassantPawnMissingText =
    "Moves\\Board:727:11-36: Irrefutable pattern failed for pattern Busy col fig\n";

// The fields a move passes on unchanged; the refresh rewrites every other one. Only the used part of each list is
// copied: the lists compare by their counted entries.
inline void copyCarriedFields(const MyPos& p, MyPos& out) {
    out.pinned = p.pinned;
    out.wpindirs.count = p.wpindirs.count;
    for (int i = 0; i < p.wpindirs.count; ++i) out.wpindirs.items[i] = p.wpindirs.items[i];
    out.bpindirs.count = p.bpindirs.count;
    for (int i = 0; i < p.bpindirs.count; ++i) out.bpindirs.items[i] = p.bpindirs.items[i];
    out.staticScore = p.staticScore;
    out.staticFeatCount = p.staticFeatCount;
    for (int i = 0; i < p.staticFeatCount; ++i) out.staticFeats[i] = p.staticFeats[i];
    out.scored = p.scored;
    out.realMove = p.realMove;
}

// Writes the new board, key and material over a copy of p and refreshes it; every field the move does not
// produce (pins, the cached evaluation, realMove) comes from p. Safe when out is p itself.
inline void finishMove(const MyPos& p, MyPos& out, const BPos& nb, KeyMater km) {
    if (&out != &p) copyCarriedFields(p, out);
    out.basicPos = nb;
    out.zobkey = km.zobkey;
    out.mater = km.mater;
    refreshPosition(out);
}

void doCastleMove(Move m, int src, int dst, const MyPos& p, MyPos& out) {
    const BPos& b = p.basicPos;
    const auto [r1, r2] = castleInfo(m);
    KeyMater km{p.zobkey, p.mater};
    km = clearKeyMater(src, b, p.white, p.occup, km);
    if (!(p.occup & bit(src))) fatalError(castleKingMissingText);
    km = placeKeyMater(dst, colorAt(p.white, src), checkedPieceAt(b, src), p, km);
    km = clearKeyMater(r1, b, p.white, p.occup, km);
    if (!(p.occup & bit(r1))) fatalError(castleRookMissingText);
    km = placeKeyMater(r2, colorAt(p.white, r1), checkedPieceAt(b, r1), p, km);
    km = flipSideKey(km);
    BPos nb = moveBoardWords(moveBoardWords(b, src, dst), r1, r2);
    // Clearing the king square's bit ends both rights of that colour; the rook corner keeps its bit.
    nb.bpepcas = resetHalfMoveClock(updateCastleRights(src, b.bpepcas ^ sideToMoveBit));
    finishMove(p, out, nb, km);
}

void doPromoMove(Move m, int src, int dst, const MyPos& p, MyPos& out) {
    const BPos& b = p.basicPos;
    const Color side = (b.bpepcas & sideToMoveBit) ? Black : White;
    const Piece piece = promoPiece(m);
    // The new piece replaces the pawn on its square first, then moves like any piece; both steps read the
    // occupancy and colours of the position before the move.
    if (!(p.occup & bit(src))) fatalError(promotingPawnMissingText);
    KeyMater km = replaceOn(src, side, piece, b, p.white, p.occup, KeyMater{p.zobkey, p.mater});
    BPos b1 = b;
    writePlanes(b1, src, side, piece);
    km = clearKeyMater(src, b1, p.white, p.occup, km);
    km = replaceOn(dst, colorAt(p.white, src), piece, b1, p.white, p.occup, km);
    km = flipSideKey(km);
    BPos nb = moveBoardWords(b1, src, dst);
    // A promotion capturing on a rook corner ends the right that uses it.
    nb.bpepcas = resetHalfMoveClock(updateCastleRights(dst, b.bpepcas ^ sideToMoveBit));
    finishMove(p, out, nb, km);
}

void doEnPasMove(Move m, int src, int dst, const MyPos& p, MyPos& out) {
    const BPos& b = p.basicPos;
    // The captured pawn stands beside the mover, not on the destination: it leaves the board, the key and
    // the material on its own square.
    const int cap = enPasSquare(m);
    KeyMater km{p.zobkey, p.mater};
    km = clearKeyMater(src, b, p.white, p.occup, km);
    km = clearKeyMater(cap, b, p.white, p.occup, km);
    if (!(p.occup & bit(src))) fatalError(enPassantPawnMissingText);
    km = placeKeyMater(dst, colorAt(p.white, src), checkedPieceAt(b, src), p, km);
    km = flipSideKey(km);
    BPos nb = moveBoardWords(b, src, dst);
    const uint64_t keep = ~bit(cap);
    nb.bpblack &= keep;
    nb.bpslide &= keep;
    nb.bpkkrq &= keep;
    nb.bpdiag &= keep;
    nb.bpepcas = resetHalfMoveClock(b.bpepcas ^ sideToMoveBit);
    finishMove(p, out, nb, km);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Position refresh

void derivePieceBoards(MyPos& p) {
    const uint64_t black = p.basicPos.bpblack;
    const uint64_t slide = p.basicPos.bpslide;
    const uint64_t kkrq = p.basicPos.bpkkrq;
    const uint64_t diag = p.basicPos.bpdiag;
    const uint64_t occ = kkrq | diag;
    p.occup = occ;
    p.white = occ & ~black;
    p.kings = kkrq & diag & ~slide;
    p.pawns = diag & ~slide & ~kkrq;
    p.queens = slide & kkrq & diag;
    p.rooks = slide & kkrq & ~diag;
    p.bishops = slide & diag & ~kkrq;
    p.knights = kkrq & ~slide & ~diag;
}

void computeAttacks(MyPos& p) {
    const uint64_t occ = p.occup;
    const uint64_t whites = p.white;
    const uint64_t blacks = p.basicPos.bpblack;
    p.whPAttacs = whitePawnSetAttacks(p.pawns & whites);
    p.blPAttacs = blackPawnSetAttacks(p.pawns & blacks);
    p.whNAttacs = knightSetAttacks(p.knights & whites);
    p.blNAttacs = knightSetAttacks(p.knights & blacks);
    p.whBAttacs = sliderSetAttacks<bishopAttacks>(p.bishops & whites, occ);
    p.blBAttacs = sliderSetAttacks<bishopAttacks>(p.bishops & blacks, occ);
    p.whRAttacs = sliderSetAttacks<rookAttacks>(p.rooks & whites, occ);
    p.blRAttacs = sliderSetAttacks<rookAttacks>(p.rooks & blacks, occ);
    p.whQAttacs = sliderSetAttacks<queenAttacks>(p.queens & whites, occ);
    p.blQAttacs = sliderSetAttacks<queenAttacks>(p.queens & blacks, occ);
    p.whKAttacs = kingMapOf(p.kings & whites);
    p.blKAttacs = kingMapOf(p.kings & blacks);
    p.whAttacs = p.whPAttacs | p.whNAttacs | p.whBAttacs | p.whRAttacs | p.whQAttacs | p.whKAttacs;
    p.blAttacs = p.blPAttacs | p.blNAttacs | p.blBAttacs | p.blRAttacs | p.blQAttacs | p.blKAttacs;
}

void finishPositionUpdate(MyPos& p) {
    const uint64_t blackKing = p.basicPos.bpblack & p.kings;
    const uint64_t whiteKing = p.white & p.kings;
    p.check = (blackKing & p.whAttacs) | (whiteKing & p.blAttacs);
}

void refreshPosition(MyPos& p) {
    derivePieceBoards(p);
    computeAttacks(p);
    finishPositionUpdate(p);
}

// ---------------------------------------------------------------------------------------------
// Making moves

void doFromToMove(Move m, const MyPos& p, MyPos& out) {
    const int dst = moveTo(m);
    const int src = moveFrom(m);
    switch (m.w & moveKindMask) {
        case moveKindCastle: return doCastleMove(m, src, dst, p, out);
        case moveKindEnPas: return doEnPasMove(m, src, dst, p, out);
        case moveKindPromo: return doPromoMove(m, src, dst, p, out);
        default: break;
    }
    const BPos& b = p.basicPos;
    const uint64_t srcBit = bit(src);
    const uint64_t dstBit = bit(dst);
    // Any occupied destination counts as a capture, whatever its colour.
    const bool capt = (p.occup & dstBit) != 0;
    BPos nb = moveBoardWords(b, src, dst);
    if (!(p.occup & srcBit)) srcFieldEmptyError(src, dst, b, nb);
    const Color c = colorAt(p.white, src);
    const Piece f = checkedPieceAt(b, src);
    uint64_t e = b.bpepcas ^ sideToMoveBit;
    e = updateCastleRights(dst, e);
    e = updateCastleRights(src, e);
    e = (f == Pawn || capt) ? resetHalfMoveClock(e) : incHalfMoveClock(e);
    nb.bpepcas = e;
    KeyMater km = takeOff(KeyMater{p.zobkey, p.mater}, c, f, src);
    km = placeKeyMater(dst, c, f, p, km);
    km = flipSideKey(km);
    finishMove(p, out, nb, km);
}

MyPos doFromToMove(Move m, const MyPos& p) {
    MyPos out{};
    doFromToMove(m, p, out);
    return out;
}

void nullMoveBoard(const MyPos& p, MyPos& out) {
    if (&out != &p) out = p;
    out.basicPos.bpepcas ^= sideToMoveBit;
    out.zobkey ^= zobSideKey();
}

MyPos nullMoveBoard(const MyPos& p) {
    MyPos out = p;
    nullMoveBoard(p, out);
    return out;
}

bool singlePieceTest(const MyPos& p) {
    const uint64_t whiteKing = p.kings & p.white;
    const uint64_t blackKing = p.kings & p.basicPos.bpblack;
    if (popCount(whiteKing) != 1 || popCount(blackKing) != 1) return false;
    if (p.basicPos.bpepcas & sideToMoveBit) return (whiteKing & p.blAttacs) != 0;
    return (blackKing & p.whAttacs) != 0;
}

// ---------------------------------------------------------------------------------------------
// Square changes

KeyMater clearKeyMater(int sq, const BPos& b, uint64_t whiteBoard, uint64_t occupBoard, KeyMater km) {
    if (!(occupBoard & bit(sq))) return km;
    return takeOff(km, colorAt(whiteBoard, sq), checkedPieceAt(b, sq), sq);
}

KeyMater placeKeyMater(int sq, Color c, Piece f, const MyPos& p, KeyMater km) {
    return replaceOn(sq, c, f, p.basicPos, p.white, p.occup, km);
}

void changeSquareInPlace(int sq, Color c, Piece f, MyPos& p) {
    const KeyMater km = placeKeyMater(sq, c, f, p, KeyMater{p.zobkey, p.mater});
    p.zobkey = km.zobkey;
    p.mater = km.mater;
    writePlanes(p.basicPos, sq, c, f);
}

MyPos changeSquare(int sq, Color c, Piece f, const MyPos& p) {
    MyPos r = p;
    changeSquareInPlace(sq, c, f, r);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Board queries

bool targetIsEmpty(const MyPos& p, Move m) {
    const int s = moveTo(m);
    if (!(p.occup & bit(s))) return true;
    validatePieceCode(p.basicPos, s);
    return false;
}

bool isPromoOrSeventh(const MyPos& p, Move m) {
    if (isPromotion(m)) return true;
    const int s = moveTo(m);
    if (!(p.occup & bit(s))) return false;
    if (checkedPieceAt(p.basicPos, s) != Pawn) return false;
    return colorAt(p.white, s) == White ? s >= 48 : s < 16;
}

bool moveSquareTest(const MyPos& p, Move m1, Move m2) {
    const int s1 = moveFrom(m1);
    if (!(p.occup & bit(s1))) return true;
    validatePieceCode(p.basicPos, s1);
    const int s2 = moveFrom(m2);
    if (!(p.occup & bit(s2))) return true;
    validatePieceCode(p.basicPos, s2);
    return colorAt(p.white, s1) != colorAt(p.white, s2);
}

SqPair* squaresOfBitboard(int origin, uint64_t targets, SqPair* out) {
    while (targets) *out++ = SqPair{origin, popLsb(targets)};
    return out;
}

Move moveFromTo(bool flag, SqPair pr) {
    return Move{static_cast<uint32_t>(pr.to) | static_cast<uint32_t>(pr.from) << 6 | (flag ? moveTacticalBit : 0)};
}

Move queenPromoMove(SqPair pr) {
    return Move{static_cast<uint32_t>(pr.to) | static_cast<uint32_t>(pr.from) << 6 | moveKindPromo | 3u << 14};
}

Move pairToMove(const MyPos& p, SqPair pr, bool flag) {
    // A pawn never stays on the last rank: it promotes, and the engine always takes the queen.
    if ((p.pawns & bit(pr.from)) && (bit(pr.to) & lastRanks)) return queenPromoMove(pr);
    return moveFromTo(flag, pr);
}

uint64_t updateCastleRights(int sq, uint64_t e) {
    const uint64_t b = bit(sq);
    return (b & castleBitsMask) ? e & ~b : e;
}

KeyMater flipSideKey(KeyMater km) { return KeyMater{km.zobkey ^ zobSideKey(), km.mater}; }

// ---------------------------------------------------------------------------------------------
// Check-evasion target lists

SqPair* pieceMovesOnto(const MyPos& p, Color side, uint64_t targets, SqPair* out) {
    const uint64_t own = side == White ? p.white : p.basicPos.bpblack;
    const uint64_t movable = own & ~p.pinned;
    const uint64_t occ = p.occup;
    for (uint64_t s = p.knights & movable; s;) {
        const int o = popLsb(s);
        out = squaresOfBitboard(o, knightAttacks[o] & targets, out);
    }
    for (uint64_t s = p.bishops & movable; s;) {
        const int o = popLsb(s);
        out = squaresOfBitboard(o, bishopAttacks(o, occ) & targets, out);
    }
    for (uint64_t s = p.rooks & movable; s;) {
        const int o = popLsb(s);
        out = squaresOfBitboard(o, rookAttacks(o, occ) & targets, out);
    }
    for (uint64_t s = p.queens & movable; s;) {
        const int o = popLsb(s);
        out = squaresOfBitboard(o, queenAttacks(o, occ) & targets, out);
    }
    return out;
}

SqPair* fCheckTargets(const MyPos& p, Color side, uint64_t targets, SqPair* out) {
    const uint64_t own = side == White ? p.white : p.basicPos.bpblack;
    const uint64_t opp = side == White ? p.basicPos.bpblack : p.white;
    const uint64_t capturable = (opp | (p.basicPos.bpepcas & enPasBitsMask)) & targets;
    const auto& pawnTable = side == White ? whitePawnAttacks : blackPawnAttacks;
    for (uint64_t s = p.pawns & own & ~p.pinned; s;) {
        const int o = popLsb(s);
        out = squaresOfBitboard(o, pawnTable[o] & capturable, out);
    }
    return pieceMovesOnto(p, side, targets, out);
}

uint64_t squaresBetween(Piece kind, int king, int checker) {
    switch (kind) {
        case Bishop: return bishopAttacks(checker, bit(king)) & bishopAttacks(king, bit(checker));
        case Rook: return rookAttacks(checker, bit(king)) & rookAttacks(king, bit(checker));
        default: return 0;
    }
}

SqPair* fCheckBlocks(Piece kind, const MyPos& p, Color side, int checker, SqPair* out) {
    const uint64_t own = side == White ? p.white : p.basicPos.bpblack;
    const int kingSq = lsb(p.kings & own);
    const uint64_t between = squaresBetween(kind, kingSq, checker);
    for (uint64_t s = p.pawns & own & ~p.pinned; s;) {
        const int o = popLsb(s);
        out = squaresOfBitboard(o, pawnPushTargets(o, side, p.occup) & between, out);
    }
    return pieceMovesOnto(p, side, between, out);
}

std::pair<SqPair*, SqPair*> fCheckPieceTargets(Piece kind, const MyPos& p, Color side, int checker,
                                               SqPair* captOut, SqPair* blockOut) {
    SqPair* blockEnd = fCheckBlocks(kind, p, side, checker, blockOut);
    SqPair* captEnd = fCheckTargets(p, side, bit(checker), captOut);
    return {captEnd, blockEnd};
}

void genMoveFCheckErr() { fatalError("genMoveFCheck"); }

void genMoveFCheckCaseErr() {
    // A fixed text: the location is part of the message, not a line of this tree.
    fatalError("Moves\\Board:(385,22)-(390,63): Non-exhaustive patterns in case\n");
}
