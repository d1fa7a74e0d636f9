#include "Moves/SEE.h"
#include "Moves/SEEExtras.h"

#include <algorithm>

#include "Moves/BitBoards.h"
#include "Moves/Moves.h"

namespace {

// Kind of the piece on sq; an unoccupied square means the position's derived boards disagree with its board.
Piece kindOn(const MyPos& pos, int sq, const char* patternFailure) {
    if ((pos.occup & bit(sq)) == 0) fatalError(patternFailure);
    return checkedPieceAt(pos.basicPos, sq);
}

// Fixed texts: the system's exact fatal-error messages of a square that should hold a piece, which the tests
// compare byte for byte. The locations in them ("Moves\SEE:161:11-36") are part of the text and name no line
// of this tree.
constexpr const char* targetPatternFailure =
    "Moves\\SEE:161:11-36: Irrefutable pattern failed for pattern Busy _ pcto\n";
constexpr const char* capturerPatternFailure =
    "Moves\\SEE:179:11-38: Irrefutable pattern failed for pattern Busy _ pcfa\n";
constexpr const char* nonLosingPatternFailure =
    "Moves\\SEE:94:11-36: Irrefutable pattern failed for pattern Busy _ pcto\n";

// Longest gains list: one entry per capture, and every capture takes a piece off the board.
constexpr int maxGains = 66;

// swapListValue over gains stored oldest first.
int32_t swapValueOldestFirst(const int32_t* gains, int n) {
    int32_t acc = -2147483646;
    for (int i = n - 1; i >= 0; --i) acc = std::min(gains[i], -acc);
    return acc;
}

// Appends to a list kept sorted by key; equal keys stay in insertion order.
void insertByKey(std::array<KeyedCapture, maxSeeCaptures>& list, int& count, KeyedCapture c) {
    int i = count++;
    while (i > 0 && list[i - 1].key > c.key) {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = c;
}

} // namespace

uint64_t squareAttackers(const MyPos& pos, int sq, uint64_t removed) {
    const uint64_t keep = ~removed;
    const uint64_t occ = pos.occup & keep;
    // A white pawn's pattern seen from the target finds the black pawns that attack it, and vice versa.
    const uint64_t pawnAtt =
        ((whitePawnAttacks[sq] & pos.basicPos.bpblack) | (blackPawnAttacks[sq] & pos.white)) & pos.pawns & keep;
    const uint64_t diag = bishopAttacks(sq, occ);
    const uint64_t orth = rookAttacks(sq, occ);
    return pawnAtt | (pos.knights & keep & knightAttacks[sq]) | (pos.bishops & keep & diag) |
           (pos.rooks & keep & orth) | (pos.queens & keep & (diag | orth)) | (pos.kings & keep & kingAttacks[sq]);
}

Attacker leastValuableAttacker(const MyPos& pos, uint64_t candidates) {
    // Knights come before bishops though both are worth 325.
    if (const uint64_t p = candidates & pos.pawns) return {lowestBit(p), Pawn, 100};
    if (const uint64_t k = candidates & pos.knights) return {lowestBit(k), Knight, pieceValue(Knight)};
    if (const uint64_t k = candidates & pos.bishops) return {lowestBit(k), Bishop, pieceValue(Bishop)};
    if (const uint64_t k = candidates & pos.rooks) return {lowestBit(k), Rook, pieceValue(Rook)};
    if (const uint64_t k = candidates & pos.queens) return {lowestBit(k), Queen, pieceValue(Queen)};
    if (const uint64_t k = candidates & pos.kings) return {lowestBit(k), King, pieceValue(King)};
    return noAttacker;
}

uint64_t ownPieces(const MyPos& pos, Color c) { return c == White ? pos.white : pos.basicPos.bpblack; }

uint64_t opponentPieces(const MyPos& pos, Color c) { return c == White ? pos.basicPos.bpblack : pos.white; }

std::pair<uint64_t, uint64_t> sidePieces(const MyPos& pos, Color c) {
    return {ownPieces(pos, c), opponentPieces(pos, c)};
}

std::pair<int, uint64_t> commonAttackSquares(Piece kind, int a, int b) {
    switch (kind) {
        case Pawn: return {b, 0};
        case Knight: return {b, knightAttacks[a] & knightAttacks[b]};
        case King: return {b, kingAttacks[a] & kingAttacks[b]};
        case Bishop: return {b, bishopAttacks(a, bit(b)) & bishopAttacks(b, bit(a))};
        case Rook: return {b, rookAttacks(a, bit(b)) & rookAttacks(b, bit(a))};
        case Queen:
            return (rookAttacks(a, bit(b)) & bit(b)) ? commonAttackSquares(Rook, a, b)
                                                     : commonAttackSquares(Bishop, a, b);
    }
    return {b, 0};
}

int32_t swapListValue(std::span<const int32_t> gainsNewestFirst) {
    int32_t acc = -2147483646;
    for (int32_t g : gainsNewestFirst) acc = std::min(g, -acc);
    return acc;
}

int32_t runExchange(const MyPos& pos, int target, int32_t firstGain, uint64_t attackers, uint64_t capturerBit,
                    int32_t capturerValue, uint64_t removed, uint64_t capturerSide, uint64_t otherSide) {
    int32_t gains[maxGains];
    int n = 0;
    gains[n++] = firstGain;
    // A capturer on one of these squares may have screened a line piece; knights and kings screen nothing.
    const uint64_t refreshSet = pos.pawns | pos.bishops | pos.rooks | pos.queens;
    for (;;) {
        // The next capturer is picked before the set is refreshed through the current one: a piece uncovered
        // behind it is first offered one turn later.
        const Attacker next = leastValuableAttacker(pos, (attackers & ~capturerBit) & otherSide);
        if (next.bit == 0 || n == maxGains) return swapValueOldestFirst(gains, n);
        gains[n] = capturerValue - gains[n - 1];
        ++n;
        removed |= capturerBit;
        attackers = (capturerBit & refreshSet) ? squareAttackers(pos, target, removed) : attackers & ~capturerBit;
        capturerBit = next.bit;
        capturerValue = next.value;
        std::swap(capturerSide, otherSide);
    }
}

SqPair* nonLosingCaptures(const MyPos& pos, Color side, SqPair* out) {
    const uint64_t own = ownPieces(pos, side), opp = opponentPieces(pos, side);
    const uint64_t targets = side == White ? pos.whAttacs & pos.basicPos.bpblack : pos.blAttacs & pos.white;
    for (int t : bitSquares(targets)) {
        const int32_t g0 = pieceValue(kindOn(pos, t, nonLosingPatternFailure));
        const uint64_t all = squareAttackers(pos, t, 0);
        const Attacker c = leastValuableAttacker(pos, all & own);
        const int32_t v = runExchange(pos, t, g0, all, c.bit, c.value, 0, own, opp);
        if (v >= 0) *out++ = SqPair{lsb(c.bit), t};
    }
    return out;
}

void seeWorker(const MyPos& pos, Color side, SeeLists& out, bool wantBad) {
    out.goodCount = 0;
    out.badCount = 0;
    const uint64_t own = ownPieces(pos, side), opp = opponentPieces(pos, side);
    const uint64_t oppAttacks = side == White ? pos.blAttacs : pos.whAttacs;
    const uint64_t ownAttacks = side == White ? pos.whAttacs : pos.blAttacs;
    for (int t : bitSquares(ownAttacks & opp)) {
        const int32_t vt = pieceValue(kindOn(pos, t, targetPatternFailure));
        const uint64_t attackers = own & squareAttackers(pos, t, 0);
        const auto to = static_cast<uint8_t>(t);
        // The defence test reads only the attack map: a defender hidden behind the capturer does not count.
        if ((oppAttacks & bit(t)) == 0) {
            for (int a : bitSquares(attackers))
                insertByKey(out.good, out.goodCount, {-vt, static_cast<uint8_t>(a), to});
            continue;
        }
        for (int a : bitSquares(attackers)) {
            const auto from = static_cast<uint8_t>(a);
            const int32_t va = pieceValue(kindOn(pos, a, capturerPatternFailure));
            if (vt >= va) {
                insertByKey(out.good, out.goodCount, {va - vt, from, to});
                continue;
            }
            // The opponent's first recapture is always counted: its gain va heads the list and is never declined.
            const uint64_t at1 = squareAttackers(pos, t, bit(a));
            const Attacker b = leastValuableAttacker(pos, at1 & opp);
            const int32_t e = runExchange(pos, t, va, at1, b.bit, b.value, bit(a), opp, own);
            const KeyedCapture c{e - vt, from, to};
            if (e <= vt)
                insertByKey(out.good, out.goodCount, c);
            else if (wantBad)
                insertByKey(out.bad, out.badCount, c);
        }
    }
}
