#include "Struct/Struct.h"
#include "Struct/StructExtras.h"

#include <algorithm>

#include "Struct/StructText.h"

void fatalError(std::string msg) { throw EngineError(msg); }

// The bounds texts here and in pieceCodeTab are fixed texts, compared byte for byte by the tests: "Ix{Int}.index"
// and "(Array.!)" name the system's own table operations, not code of this tree.
int tableIndex(int i, int lower, int upper) {
    if (i < lower || i > upper)
        fatalError("Ix{Int}.index: Index (" + std::to_string(i) + ") out of range ((" + std::to_string(lower) + "," +
                   std::to_string(upper) + "))");
    // Unreachable once the bounds test has passed; kept so the two-step lookup rule holds everywhere.
    const int offset = i - lower;
    const int n = upper - lower + 1;
    if (offset < 0 || offset >= n)
        fatalError("Error in array index; " + std::to_string(offset) + " not in range [0.." + std::to_string(n) + ")");
    return offset;
}

// ---------------------------------------------------------------------------------------------
// Packed board and position record

Piece pieceCodeTab(int code) {
    tableIndex(code, 1, 7);
    // Code 4 (slide bit alone) belongs to no piece.
    if (code == 4) fatalError("(Array.!): undefined array element");
    return pieceCodeTable[code];
}

bool PinDirs::operator==(const PinDirs& o) const {
    return count == o.count && std::equal(begin(), end(), o.begin());
}

bool MyPos::operator==(const MyPos& o) const {
    return basicPos == o.basicPos && zobkey == o.zobkey && mater == o.mater && white == o.white &&
           occup == o.occup && kings == o.kings && pawns == o.pawns && queens == o.queens && rooks == o.rooks &&
           bishops == o.bishops && knights == o.knights && whAttacs == o.whAttacs && blAttacs == o.blAttacs &&
           check == o.check && whPAttacs == o.whPAttacs && whNAttacs == o.whNAttacs && whBAttacs == o.whBAttacs &&
           whRAttacs == o.whRAttacs && whQAttacs == o.whQAttacs && whKAttacs == o.whKAttacs &&
           blPAttacs == o.blPAttacs && blNAttacs == o.blNAttacs && blBAttacs == o.blBAttacs &&
           blRAttacs == o.blRAttacs && blQAttacs == o.blQAttacs && blKAttacs == o.blKAttacs && pinned == o.pinned &&
           wpindirs == o.wpindirs && bpindirs == o.bpindirs && staticScore == o.staticScore &&
           staticFeatCount == o.staticFeatCount &&
           std::equal(staticFeats.begin(), staticFeats.begin() + staticFeatCount, o.staticFeats.begin()) &&
           realMove == o.realMove;
}

SquareContent squareContentOf(const MyPos& p, int sq) {
    const uint64_t bit = (sq >= 0 && sq < 64) ? uint64_t{1} << sq : 0;
    if ((p.occup & bit) == 0) return Empty;
    const Color c = (p.white & bit) ? White : Black;
    return Busy(c, checkedPieceAt(p.basicPos, sq));
}

// ---------------------------------------------------------------------------------------------
// Move word

namespace {

// The en-passant index names the captured pawn's square: a5..h5 (32..39) when White captures,
// a4..h4 (24..31) when Black does. Indexing these squares rather than the target squares makes
// enPasSquare hand back exactly the square checkEnPas passed in, for both colours.
constexpr int epFirstSquare = 24;
constexpr int epLastSquare = 39;

// Fixed texts: the system's exact fatal-error messages of a bad promotion letter or piece, which the tests
// compare byte for byte. The locations in them ("Struct\Struct:(380,11)-(383,29)") are part of the text and
// name no line of this tree.
constexpr const char* badPromoLetterText =
    "Struct\\Struct:(380,11)-(383,29): Non-exhaustive patterns in function chToPc\n";
constexpr const char* badPromoPieceText =
    "Struct\\Struct:(396,11)-(399,29): Non-exhaustive patterns in function pcToCh\n";

Piece chToPc(char c) {
    switch (c) {
        case 'q': return Queen;
        case 'r': return Rook;
        case 'n': return Knight;
        case 'b': return Bishop;
        default: fatalError(badPromoLetterText);
    }
}

char pcToCh(Piece p) {
    switch (p) {
        case Knight: return 'n';
        case Bishop: return 'b';
        case Rook: return 'r';
        case Queen: return 'q';
        default: fatalError(badPromoPieceText);
    }
}

}  // namespace

Move makeEnPasMove(int from, int to, int captured) {
    const uint32_t idx = static_cast<uint32_t>(tableIndex(captured, epFirstSquare, epLastSquare));
    return Move{idx << 14 | static_cast<uint32_t>(from) << 6 | moveKindEnPas | static_cast<uint32_t>(to)};
}

int enPasSquare(Move m) { return epFirstSquare + static_cast<int>((m.w >> 14) & 15); }

Move makePromoMove(Piece piece, int from, int to) {
    if (!pieceInRange(Knight, Queen, piece)) fatalError("Error in array index");
    const uint32_t idx = static_cast<uint32_t>(pieceIdx(piece) - pieceIdx(Knight));
    return Move{idx << 14 | static_cast<uint32_t>(from) << 6 | moveKindPromo | static_cast<uint32_t>(to)};
}

Move checkCastle(Move m, const MyPos& p) {
    if (!isNormalMove(m)) return m;
    const int from = moveFrom(m);
    if (pieceCodeAt(p.basicPos, from) != pieceCode(King)) return m;
    const int d = moveTo(m) - from;
    if (d != 2 && d != -2) return m;
    const Color side = (p.basicPos.bpepcas & sideToMoveBit) ? Black : White;
    return castleMove(side, d == 2);
}

Move checkEnPas(Move m, const MyPos& p) {
    if (!isNormalMove(m)) return m;
    const int from = moveFrom(m);
    if (pieceCodeAt(p.basicPos, from) != pieceCode(Pawn)) return m;
    const int to = moveTo(m);
    if ((p.basicPos.bpepcas & enPasBitsMask & (uint64_t{1} << to)) == 0) return m;
    const bool whiteToMove = (p.basicPos.bpepcas & sideToMoveBit) == 0;
    return makeEnPasMove(from, to, whiteToMove ? to - 8 : to + 8);
}

Move promoFromChar(char c, Move m) { return makePromoMove(chToPc(c), moveFrom(m), moveTo(m)); }

std::string showMove(Move m) {
    const int from = moveFrom(m);
    const int to = moveTo(m);
    std::string s{static_cast<char>('a' + from % 8), static_cast<char>('1' + from / 8),
                  static_cast<char>('a' + to % 8), static_cast<char>('1' + to / 8)};
    if (isPromotion(m)) s += pcToCh(promoPiece(m));
    return s;
}

std::string showMoveList(std::span<const Move> ms, const std::string& tail) { return showList(ms, tail); }
