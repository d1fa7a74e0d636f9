/*
 * Generates move lists and answers position tests for one colour: each public function picks the
 * White or Black instantiation of a template from the anonymous namespace. List generators append
 * SqPair (or Move) entries to the caller's buffer and return the new end. All of them read the
 * derived fields of MyPos (occup, white, pinned, the attack maps, check and the pin lists), so
 * these must match basicPos before any call. Pinned men are left out of the ordinary generators
 * and get moves only from the pinned generators, which narrow each target set through the
 * opponent's pin list.
 */
#include "Moves/MoveGen.h"
#include "Moves/MoveGenExtras.h"

#include "Moves/BitBoards.h"
#include "Moves/Moves.h"

namespace {

// Squares are numbered 8 * rank + file from a1 = 0, so rank 2 is bits 8 to 15 and rank 7 is bits
// 48 to 55; these mark start ranks and the rank a pawn promotes from.
constexpr uint64_t rank2 = 0x000000000000FF00ULL;
constexpr uint64_t rank7 = 0x00FF000000000000ULL;

template <Color C>
constexpr uint64_t ownOf(const MyPos& p) { return C == White ? p.white : p.basicPos.bpblack; }
template <Color C>
constexpr uint64_t oppOf(const MyPos& p) { return C == White ? p.basicPos.bpblack : p.white; }
template <Color C>
constexpr uint64_t oppAttacksOf(const MyPos& p) { return C == White ? p.blAttacs : p.whAttacs; }
// Moves every bit one rank toward the opponent's side; bits pushed past the last rank drop out.
template <Color C>
constexpr uint64_t pushOne(uint64_t b) { return C == White ? b << 8 : b >> 8; }

// Appends (from, t) for every t of targets, lowest first.
inline SqPair* emitPairs(int from, uint64_t targets, SqPair* out) {
    while (targets) *out++ = SqPair{from, popLsb(targets)};
    return out;
}

// For each man on pieces (lowest first), its pairs onto targetsOf(square).
template <class TargetsOf>
inline SqPair* emitPieces(uint64_t pieces, TargetsOf&& targetsOf, SqPair* out) {
    while (pieces) {
        const int s = popLsb(pieces);
        out = emitPairs(s, targetsOf(s), out);
    }
    return out;
}

template <Color C>
SqPair* quietMoves(const MyPos& p, SqPair* out) {
    // Pushes from this rank land on the last rank and are promotions, which promoMoves emits
    // instead.
    constexpr uint64_t noSinglePush = C == White ? rank7 : rank2;
    constexpr uint64_t doubleStart = C == White ? rank2 : rank7;
    constexpr int single = C == White ? 8 : -8;
    // Pinned men are left to genPinnedQuietMoves.
    const uint64_t movers = ownOf<C>(p) & ~p.pinned;
    const uint64_t occ = p.occup;
    const uint64_t empty = ~occ;

    out = emitPieces(p.knights & movers, [&](int s) { return knightAttacks[s] & empty; }, out);
    out = emitPieces(p.bishops & movers, [&](int s) { return bishopAttacks(s, occ) & empty; }, out);
    out = emitPieces(p.rooks & movers, [&](int s) { return rookAttacks(s, occ) & empty; }, out);
    out = emitPieces(p.queens & movers, [&](int s) { return queenAttacks(s, occ) & empty; }, out);

    const uint64_t pawns = p.pawns & movers;
    // A white pawn on e2 (12) gives t = 20 and the pair (12, 20).
    for (uint64_t d = pushOne<C>(pawns & ~noSinglePush) & empty; d;) {
        const int t = popLsb(d);
        *out++ = SqPair{t - single, t};
    }
    // Both the square passed over and the destination must be empty.
    const uint64_t blocked = occ | pushOne<C>(occ);
    // For a white pawn on e2 with e3 occupied, pushOne(occ) holds e4, so the double push is cut
    // even though e4 itself is empty.
    for (uint64_t d = pushOne<C>(pushOne<C>(pawns & doubleStart)) & ~blocked; d;) {
        const int t = popLsb(d);
        *out++ = SqPair{t - 2 * single, t};
    }

    const uint64_t king = p.kings & movers;
    if (king) {
        const int k = lsb(king);
        // The king steps only onto empty squares missing from the opponent's attack map.
        out = emitPairs(k, kingAttacks[k] & ~oppAttacksOf<C>(p) & empty, out);
    }
    return out;
}

// Ordering key of a capture: victim value descending, then attacker value ascending.
inline int captureKey(const BPos& b, int from, int to) {
    // Keys sort ascending, so with victims worth 900 and 300 the keys 19100 * 32768 + a and 19700
    // * 32768 + a put the 900 victim first; the attacker value a only breaks ties while it stays
    // below 32768.
    return (20000 - pieceValue(pieceAt(b, to))) * 32768 + pieceValue(pieceAt(b, from));
}

template <Color C>
SqPair* captMoves(const MyPos& p, SqPair* out) {
    // Pawn captures onto the last rank are promotions and come from promoMoves, so pawns on this
    // rank are skipped.
    constexpr uint64_t promoRank = C == White ? rank7 : rank2;
    const uint64_t movers = ownOf<C>(p) & ~p.pinned;
    const uint64_t enemy = oppOf<C>(p);
    const uint64_t occ = p.occup;
    const auto& pawnAtt = C == White ? whitePawnAttacks : blackPawnAttacks;
    // Besides enemy men, pawns may take onto the squares whose bits bpepcas holds under
    // enPasBitsMask.
    const uint64_t pawnTargets = enemy | (p.basicPos.bpepcas & enPasBitsMask);

    // Only the range this call appends is checked and sorted; entries already in the buffer stay
    // untouched.
    SqPair* const begin = out;
    out = emitPieces(p.pawns & movers & ~promoRank, [&](int s) { return pawnAtt[s] & pawnTargets; }, out);
    out = emitPieces(p.knights & movers, [&](int s) { return knightAttacks[s] & enemy; }, out);
    out = emitPieces(p.bishops & movers, [&](int s) { return bishopAttacks(s, occ) & enemy; }, out);
    out = emitPieces(p.rooks & movers, [&](int s) { return rookAttacks(s, occ) & enemy; }, out);
    out = emitPieces(p.queens & movers, [&](int s) { return queenAttacks(s, occ) & enemy; }, out);
    const uint64_t king = p.kings & movers;
    if (king) {
        // A defended piece stays out of the king's reach: the opponent's map counts its own men too.
        const int k = lsb(king);
        out = emitPairs(k, kingAttacks[k] & ~oppAttacksOf<C>(p) & enemy, out);
    }

    const int n = static_cast<int>(out - begin);
    if (n == 0) return out;
    // Every man takes at most one victim per direction (a knight or king at most eight), so at most
    // 16 * 8 captures: far below maxPairs.
    int keys[maxPairs];
    // Each key is computed once per pair, so the sort below only compares ints.
    for (int i = 0; i < n; ++i) {
        const SqPair pr = begin[i];
        // An empty destination can only be an en-passant square, which no position of the engine carries.
        // The message is a fixed text: its location is part of it, not a line of this tree.
        if (((occ >> pr.from) & 1) == 0 || ((occ >> pr.to) & 1) == 0)
            fatalError("Moves\\Board:(475,11)-(476,71)|function va");
        keys[i] = captureKey(p.basicPos, pr.from, pr.to);
    }
    // Insertion sort is stable: equal keys keep their generation order, which the search relies on.
    for (int i = 1; i < n; ++i) {
        const SqPair pr = begin[i];
        const int key = keys[i];
        int j = i;
        // Keys and pairs shift together so that keys[j] keeps describing begin[j]; the strict
        // comparison stops at an equal key.
        for (; j > 0 && keys[j - 1] > key; --j) {
            keys[j] = keys[j - 1];
            begin[j] = begin[j - 1];
        }
        keys[j] = key;
        begin[j] = pr;
    }
    return out;
}

template <Color C>
SqPair* promoMoves(const MyPos& p, SqPair* out) {
    constexpr uint64_t readyRank = C == White ? rank7 : rank2;
    constexpr int single = C == White ? 8 : -8;
    // Only unpinned pawns one step short of the last rank qualify; with none there is nothing to
    // emit.
    const uint64_t candidates = p.pawns & ownOf<C>(p) & readyRank & ~p.pinned;
    if (candidates == 0) return out;
    const auto& pawnAtt = C == White ? whitePawnAttacks : blackPawnAttacks;
    const uint64_t opp = oppOf<C>(p);
    // Captures come first, origin by origin, then pushes onto empty squares.
    out = emitPieces(candidates, [&](int s) { return pawnAtt[s] & opp; }, out);
    for (uint64_t d = pushOne<C>(candidates) & ~p.occup; d;) {
        const int t = popLsb(d);
        *out++ = SqPair{t - single, t};
    }
    return out;
}

template <Color C>
Move* castleMoves(const MyPos& p, Move* out) {
    // No castling out of check; the king's square needs no test of its own.
    if (inCheck(p)) return out;
    // The king starts on e1 (4) or e8 (60). The rights are bits of bpepcas on the king's square
    // and on the rook squares kingSq + 3 and kingSq - 4.
    constexpr int kingSq = C == White ? 4 : 60;
    // For White, 0x60 is f1 and g1, 0x0E is b1, c1 and d1, and 0x0C is c1 and d1; Black's masks
    // are the same squares on rank 8.
    constexpr uint64_t shortEmpty = C == White ? 0x60ULL : 0x6000000000000000ULL;
    constexpr uint64_t longEmpty = C == White ? 0x0EULL : 0x0E00000000000000ULL;
    constexpr uint64_t longSafe = C == White ? 0x0CULL : 0x0C00000000000000ULL;
    const uint64_t rights = p.basicPos.bpepcas;
    // Without the bit on the king's square, neither castling is available.
    if (((rights >> kingSq) & 1) == 0) return out;
    const uint64_t att = oppAttacksOf<C>(p);
    // Short castling needs the rook-square bit plus an empty and unattacked f and g square.
    if (((rights >> (kingSq + 3)) & 1) && (p.occup & shortEmpty) == 0 && (att & shortEmpty) == 0)
        *out++ = C == White ? castleWhiteShort : castleBlackShort;
    // The b-file square must be empty but may be attacked: the king never crosses it.
    if (((rights >> (kingSq - 4)) & 1) && (p.occup & longEmpty) == 0 && (att & longSafe) == 0)
        *out++ = C == White ? castleWhiteLong : castleBlackLong;
    return out;
}

template <Color C>
CheckerKind* checkers(const MyPos& p, CheckerKind* out) {
    constexpr Color O = C == White ? Black : White;
    const uint64_t king = p.kings & ownOf<C>(p);
    const uint64_t opp = oppOf<C>(p);
    const uint64_t occ = p.occup;
    // The opponent's pawn table is read from each pawn's own square, so a hit on the king means
    // that pawn attacks it.
    const auto& pawnAtt = O == White ? whitePawnAttacks : blackPawnAttacks;
    for (uint64_t b = p.pawns & opp; b;) {
        const int s = popLsb(b);
        if (pawnAtt[s] & king) *out++ = NormalCheck(Pawn, s);
    }
    for (uint64_t b = p.knights & opp; b;) {
        const int s = popLsb(b);
        if (knightAttacks[s] & king) *out++ = NormalCheck(Knight, s);
    }
    for (uint64_t b = p.bishops & opp; b;) {
        const int s = popLsb(b);
        if (bishopAttacks(s, occ) & king) *out++ = NormalCheck(Bishop, s);
    }
    for (uint64_t b = p.rooks & opp; b;) {
        const int s = popLsb(b);
        if (rookAttacks(s, occ) & king) *out++ = NormalCheck(Rook, s);
    }
    // Queens are scanned twice, diagonals first and then lines; a king square never lies on both
    // lines of one queen, so each queen is listed at most once.
    for (uint64_t b = p.queens & opp; b;) {
        const int s = popLsb(b);
        if (bishopAttacks(s, occ) & king) *out++ = QueenCheck(Bishop, s);
    }
    for (uint64_t b = p.queens & opp; b;) {
        const int s = popLsb(b);
        if (rookAttacks(s, occ) & king) *out++ = QueenCheck(Rook, s);
    }
    return out;
}

template <Color C>
SqPair* evasions(const MyPos& p, SqPair* out) {
    const uint64_t own = ownOf<C>(p);
    const uint64_t king = p.kings & own;
    const int kingSq = lsb(king);
    const uint64_t occNoKing = p.occup & ~king;

    CheckerKind found[maxCheckers];
    const int n = static_cast<int>(checkers<C>(p, found) - found);
    // Finding no checker means the position is not in check, which genMoveFCheckErr treats as
    // fatal.
    if (n == 0) genMoveFCheckErr();

    // With the king taken off the board a slider's line runs on behind it: the king may not step back along it.
    uint64_t through = 0;
    for (int i = 0; i < n; ++i) {
        const CheckerKind& ck = found[i];
        // A queen checker carries Bishop or Rook as its piece, so its ray is extended as that
        // slider's would be; a pawn adds nothing.
        switch (ck.piece) {
            case Knight: through |= knightAttacks[ck.square]; break;
            case Bishop: through |= bishopAttacks(ck.square, occNoKing); break;
            case Rook: through |= rookAttacks(ck.square, occNoKing); break;
            default: break;
        }
    }
    // Own squares, squares the opponent attacks and the extended checking lines are all closed to
    // the king.
    const uint64_t kingTargets = kingAttacks[kingSq] & ~(own | oppAttacksOf<C>(p) | through);

    // In double check only the king can move.
    if (n >= 2) return emitPairs(kingSq, kingTargets, out);
    const CheckerKind& ck = found[0];
    // A pawn or knight check cannot be blocked, so the answers are captures of the checker, then
    // king moves.
    if (ck.tag == CheckerKind::Normal && (ck.piece == Pawn || ck.piece == Knight)) {
        out = fCheckTargets(p, C, bit(ck.square), out);
        return emitPairs(kingSq, kingTargets, out);
    }
    // Any other single checker must check along a line, as a bishop, a rook or a queen on one of
    // those lines.
    if (ck.piece != Bishop && ck.piece != Rook) genMoveFCheckCaseErr();
    out = fCheckTargets(p, C, bit(ck.square), out);
    out = emitPairs(kingSq, kingTargets, out);
    // Blocks come last, after captures and king moves.
    return fCheckBlocks(ck.piece, p, C, ck.square, out);
}

template <Color C>
bool canMove(const MyPos& p) {
    // In check the full evasion list decides: any appended pair means a move exists.
    if (inCheck(p)) {
        SqPair buf[maxPairs];
        return evasions<C>(p, buf) != buf;
    }
    const uint64_t own = ownOf<C>(p);
    const uint64_t opp = oppOf<C>(p);
    const uint64_t occ = p.occup;
    // Unpinned own men; the piece tests below use only these.
    const uint64_t free = own & ~p.pinned;
    const int k = lsb(p.kings & own);
    // Each test returns at the first move it finds, so the order of tests changes only speed,
    // never the result.
    if (kingAttacks[k] & ~oppAttacksOf<C>(p) & ~own) return true;
    for (uint64_t b = p.knights & free; b;)
        if (knightAttacks[popLsb(b)] & ~own) return true;
    // Pinned pawns' pushes count: the test is a cheap mobility test, not a legality test.
    if (pushOne<C>(p.pawns & own) & ~occ) return true;
    const auto& pawnAtt = C == White ? whitePawnAttacks : blackPawnAttacks;
    // Pawn captures may also land on the en-passant bits of bpepcas, as in genCaptMoves.
    const uint64_t pawnTargets = opp | (p.basicPos.bpepcas & enPasBitsMask);
    for (uint64_t b = p.pawns & free; b;)
        if (pawnAtt[popLsb(b)] & pawnTargets) return true;
    // Sliders use the full occupancy, and any reachable square not held by an own man counts,
    // capture or not.
    for (uint64_t b = p.queens & free; b;)
        if (queenAttacks(popLsb(b), occ) & ~own) return true;
    for (uint64_t b = p.rooks & free; b;)
        if (rookAttacks(popLsb(b), occ) & ~own) return true;
    for (uint64_t b = p.bishops & free; b;)
        if (bishopAttacks(popLsb(b), occ) & ~own) return true;
    // No man has a target, so the side cannot move.
    return false;
}

template <Color C>
SqPair* quietChecks(const MyPos& p, SqPair* out) {
    const uint64_t movers = ownOf<C>(p) & ~p.pinned;
    const uint64_t occ = p.occup;
    const uint64_t empty = ~occ;
    // A piece gives check from exactly the squares the same kind of piece reaches from the enemy
    // king's square over the same occupancy.
    const int target = lsb(oppOf<C>(p) & p.kings);
    const uint64_t diagChecks = bishopAttacks(target, occ) & empty;
    const uint64_t lineChecks = rookAttacks(target, occ) & empty;
    const uint64_t knightChecks = knightAttacks[target] & empty;
    // A queen may check from either set; intersecting with its own attacks keeps only the squares
    // it can reach.
    out = emitPieces(p.queens & movers, [&](int s) { return queenAttacks(s, occ) & (diagChecks | lineChecks); }, out);
    out = emitPieces(p.rooks & movers, [&](int s) { return rookAttacks(s, occ) & lineChecks; }, out);
    out = emitPieces(p.bishops & movers, [&](int s) { return bishopAttacks(s, occ) & diagChecks; }, out);
    return emitPieces(p.knights & movers, [&](int s) { return knightAttacks[s] & knightChecks; }, out);
}

template <Color C>
SqPair* pinnedCaptMoves(const MyPos& p, SqPair* out) {
    constexpr uint64_t promoRank = C == White ? rank7 : rank2;
    const uint64_t pinnedOwn = ownOf<C>(p) & p.pinned;
    const uint64_t opp = oppOf<C>(p);
    const uint64_t occ = p.occup;
    const auto& pawnAtt = C == White ? whitePawnAttacks : blackPawnAttacks;
    const uint64_t pawnTargets = opp | (p.basicPos.bpepcas & enPasBitsMask);
    // Wraps a target function so that pinningCapt cuts its set down to the pinner's square on the
    // man's pin line.
    auto narrowed = [&](auto&& targetsOf) {
        return [&, targetsOf](int s) { return pinningCapt(p.wpindirs, p.bpindirs, C, targetsOf, s); };
    };
    // Pinned pawns on the rank before the last are skipped like unpinned ones; their captures
    // there would be promotions.
    out = emitPieces(p.pawns & pinnedOwn & ~promoRank, narrowed([&](int s) { return pawnAtt[s] & pawnTargets; }), out);
    out = emitPieces(p.knights & pinnedOwn, narrowed([&](int s) { return knightAttacks[s] & opp; }), out);
    out = emitPieces(p.bishops & pinnedOwn, narrowed([&](int s) { return bishopAttacks(s, occ) & opp; }), out);
    out = emitPieces(p.rooks & pinnedOwn, narrowed([&](int s) { return rookAttacks(s, occ) & opp; }), out);
    return emitPieces(p.queens & pinnedOwn, narrowed([&](int s) { return queenAttacks(s, occ) & opp; }), out);
}

template <Color C>
SqPair* pinnedQuietMoves(const MyPos& p, SqPair* out) {
    constexpr uint64_t promoRank = C == White ? rank7 : rank2;
    const uint64_t pinnedOwn = ownOf<C>(p) & p.pinned;
    const uint64_t occ = p.occup;
    const uint64_t empty = ~occ;
    // Wraps a target function so that pinningDir keeps only the squares on the pin line that holds
    // the man.
    auto alongPin = [&](auto&& targetsOf) {
        return [&, targetsOf](int s) { return pinningDir(p.wpindirs, p.bpindirs, C, targetsOf, s); };
    };
    // Push targets come from pawnPushTargets for C over the current occupancy, then are limited to
    // empty squares.
    const auto pawnPushes = [&](int s) { return pawnPushTargets(s, C, occ) & empty; };
    out = emitPieces(p.pawns & pinnedOwn & ~promoRank, alongPin(pawnPushes), out);
    out = emitPieces(p.queens & pinnedOwn, alongPin([&](int s) { return queenAttacks(s, occ) & empty; }), out);
    out = emitPieces(p.rooks & pinnedOwn, alongPin([&](int s) { return rookAttacks(s, occ) & empty; }), out);
    out = emitPieces(p.bishops & pinnedOwn, alongPin([&](int s) { return bishopAttacks(s, occ) & empty; }), out);
    return emitPieces(p.knights & pinnedOwn, alongPin([&](int s) { return knightAttacks[s] & empty; }), out);
}

}  // namespace

// Each entry point from here on only chooses the instantiation for the colour it is given.
SqPair* genQuietMoves(const MyPos& p, Color side, SqPair* out) {
    return side == White ? quietMoves<White>(p, out) : quietMoves<Black>(p, out);
}

SqPair* genCaptMoves(const MyPos& p, Color side, SqPair* out) {
    return side == White ? captMoves<White>(p, out) : captMoves<Black>(p, out);
}

SqPair* genPromoMoves(const MyPos& p, Color side, SqPair* out) {
    return side == White ? promoMoves<White>(p, out) : promoMoves<Black>(p, out);
}

Move* genCastleMoves(const MyPos& p, Color side, Move* out) {
    return side == White ? castleMoves<White>(p, out) : castleMoves<Black>(p, out);
}

CheckerKind* findCheckers(const MyPos& p, Color side, CheckerKind* out) {
    return side == White ? checkers<White>(p, out) : checkers<Black>(p, out);
}

SqPair* genMoveFCheck(const MyPos& p, Color side, SqPair* out) {
    return side == White ? evasions<White>(p, out) : evasions<Black>(p, out);
}

bool sideCanMove(const MyPos& p, Color side) {
    return side == White ? canMove<White>(p) : canMove<Black>(p);
}

SqPair* genQuietChecks(const MyPos& p, Color colour, SqPair* out) {
    return colour == White ? quietChecks<White>(p, out) : quietChecks<Black>(p, out);
}

SqPair* genPinnedCaptMoves(const MyPos& p, Color colour, SqPair* out) {
    return colour == White ? pinnedCaptMoves<White>(p, out) : pinnedCaptMoves<Black>(p, out);
}

SqPair* genPinnedQuietMoves(const MyPos& p, Color colour, SqPair* out) {
    return colour == White ? pinnedQuietMoves<White>(p, out) : pinnedQuietMoves<Black>(p, out);
}

bool originSquareTest(const MyPos& p, Move m) {
    const int o = moveFrom(m);
    const int d = moveTo(m);
    // An empty origin holds no mover.
    if (((p.occup >> o) & 1) == 0) return false;
    // The colour is read from the white board: any occupied square outside it counts as black.
    const Color c = ((p.white >> o) & 1) ? White : Black;
    const Piece piece = checkedPieceAt(p.basicPos, o);
    const Color s = sideToMove(p);
    if (c != s) return false;
    const uint64_t own = c == White ? p.white : p.basicPos.bpblack;
    // A destination holding an own man is never reachable.
    if ((own >> d) & 1) return false;
    const uint64_t dest = bit(d);
    switch (piece) {
        case Pawn:
            // Same file means a push: a white pawn on e2 (12) reaches e3 (20) when it is empty,
            // and reaches e4 (28) only when e3 and e4 are both empty, because occup << 8 covers e4
            // whenever e3 is occupied.
            if ((o - d) % 8 == 0) {
                const uint64_t pawn = bit(o);
                if (s == White) {
                    const uint64_t one = (pawn << 8) & ~p.occup;
                    const uint64_t two = ((pawn & rank2) << 16) & ~(p.occup | (p.occup << 8));
                    return ((one | two) & dest) != 0;
                }
                const uint64_t one = (pawn >> 8) & ~p.occup;
                const uint64_t two = ((pawn & rank7) >> 16) & ~(p.occup | (p.occup >> 8));
                return ((one | two) & dest) != 0;
            }
            // A change of file is tested only against the pawn's attack set.
            return (pawnAttacks(s, o) & dest) != 0;
        case Knight: return (knightAttacks[o] & dest) != 0;
        case Bishop: return (bishopAttacks(o, p.occup) & dest) != 0;
        case Rook: return (rookAttacks(o, p.occup) & dest) != 0;
        case Queen: return (queenAttacks(o, p.occup) & dest) != 0;
        case King: return (kingAttacks[o] & dest) != 0;
    }
    return false;
}
