#pragma once
// Core value types: colours, pieces, the packed board, the position record and the move word with its
// UCI text. Enumeration helpers are in Enumerate.h, the other text forms in StructText.h; the square
// contents and the move and clock tests that only the tests use are in StructExtras.h.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "Struct/IntegerOps.h"

// ---------------------------------------------------------------------------------------------
// Colours and pieces

enum Color : int { White = 0, Black = 1 };
enum Piece : int { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5 };

// Index 0..5 of a piece.
constexpr int pieceIdx(Piece p) { return static_cast<int>(p); }
// The opponent's colour.
constexpr Color otherColor(Color c) { return c == White ? Black : White; }
// lower <= piece <= upper (bounds first, the tested piece last).
constexpr bool pieceInRange(Piece lower, Piece upper, Piece p) { return lower <= p && p <= upper; }

// ---------------------------------------------------------------------------------------------
// Packed board

// Five words: colour plane, the three piece-code planes (code = 4 slide + 2 kkrq + diag), state word.
struct BPos {
    uint64_t bpblack;
    uint64_t bpslide;
    uint64_t bpkkrq;
    uint64_t bpdiag;
    uint64_t bpepcas;  // castling bits 0x9100000000000091, clock 0xFF00, en passant 0xFF0000FF0000, side bit 55
    constexpr bool operator==(const BPos&) const = default;
};

inline constexpr uint64_t castleBitsMask = 0x9100000000000091ULL;  // the six castling bits
inline constexpr uint64_t halfMoveClockMask = 0xFF00ULL;          // the half-move clock field
inline constexpr uint64_t enPasBitsMask = 0x0000FF0000FF0000ULL;  // en-passant targets on ranks 3 and 6
inline constexpr uint64_t sideToMoveBit = 0x80000000000000ULL;    // bit 55: set = Black to move
inline constexpr uint64_t clockClearMask = ~halfMoveClockMask;    // every bit except the clock

// Piece-code plane membership of a piece kind.
constexpr bool isSlide(Piece p) { return p == Bishop || p == Rook || p == Queen; }
constexpr bool isKkrq(Piece p) { return p == Knight || p == Rook || p == Queen || p == King; }
constexpr bool isDiag(Piece p) { return p == Pawn || p == Bishop || p == Queen || p == King; }
// Piece code 0..7 of a piece kind (1 Pawn, 2 Knight, 3 King, 5 Bishop, 6 Rook, 7 Queen).
constexpr int pieceCode(Piece p) { return (isSlide(p) ? 4 : 0) | (isKkrq(p) ? 2 : 0) | (isDiag(p) ? 1 : 0); }

// Decoding of a piece code 1..7 without checks, for hot paths that know the square is occupied (4 and 0 unused).
inline constexpr std::array<Piece, 8> pieceCodeTable{Pawn, Pawn, Knight, King, Pawn, Bishop, Rook, Queen};
// Checked decoding of a piece code: code 0 or above 7 fails with the bounds text, code 4 as undefined element.
Piece pieceCodeTab(int code);
// Piece code 0..7 of square sq (0..63) of a packed board.
constexpr int pieceCodeAt(const BPos& b, int sq) {
    return static_cast<int>(((b.bpslide >> sq) & 1) << 2 | ((b.bpkkrq >> sq) & 1) << 1 | ((b.bpdiag >> sq) & 1));
}
// The piece on an occupied square sq (0..63) without checks, where the board is known to be consistent.
constexpr Piece pieceAt(const BPos& b, int sq) { return pieceCodeTable[pieceCodeAt(b, sq)]; }
// The piece on an occupied square sq (0..63). A code without a piece (0 or 4) only arises when a record's
// occupancy disagrees with its board; it fails as pieceCodeTab does.
inline Piece checkedPieceAt(const BPos& b, int sq) {
    const int code = pieceCodeAt(b, sq);
    if (code == 0 || code == 4) [[unlikely]]
        return pieceCodeTab(code);
    return pieceCodeTable[code];
}

// The state word one ply later; the clock stops at 255 so it never carries into the en-passant bits.
constexpr uint64_t incHalfMoveClock(uint64_t w) {
    return (w & halfMoveClockMask) == halfMoveClockMask ? w : w + 0x100;
}
// The state word with the half-move clock set to 0.
constexpr uint64_t resetHalfMoveClock(uint64_t w) { return w & clockClearMask; }

// ---------------------------------------------------------------------------------------------
// Position record

// Capacity of a pin-direction list; the position update never fills one, so this is generous.
inline constexpr int maxPinDirs = 8;
// Capacity of the feature list of a static evaluation: one per evaluation parameter (Eval.h checks it).
inline constexpr int maxStaticFeats = 20;

// One pin direction: (integer, board of the pin line).
struct PinDir {
    int32_t dir;
    uint64_t line;
    constexpr bool operator==(const PinDir&) const = default;
};

// A fixed-capacity list of pin directions.
struct PinDirs {
    int32_t count;
    std::array<PinDir, maxPinDirs> items;
    const PinDir* begin() const { return items.data(); }
    const PinDir* end() const { return items.data() + count; }
    // The listed directions equal, element by element. Tests only (through MyPos's comparison).
    bool operator==(const PinDirs& o) const;
};

// The full position record. Fields follow the system's order. Attack boards and check are
// computed when the position is refreshed; the static score is evaluated on first read and
// cached here (scored tells whether staticScore/staticFeats hold the evaluation already).
struct MyPos {
    BPos basicPos;
    uint64_t zobkey;
    int32_t mater;
    uint64_t white;
    uint64_t occup;
    uint64_t kings;
    uint64_t pawns;
    uint64_t queens;
    uint64_t rooks;
    uint64_t bishops;
    uint64_t knights;
    uint64_t whAttacs;
    uint64_t blAttacs;
    uint64_t check;
    uint64_t whPAttacs;
    uint64_t whNAttacs;
    uint64_t whBAttacs;
    uint64_t whRAttacs;
    uint64_t whQAttacs;
    uint64_t whKAttacs;
    uint64_t blPAttacs;
    uint64_t blNAttacs;
    uint64_t blBAttacs;
    uint64_t blRAttacs;
    uint64_t blQAttacs;
    uint64_t blKAttacs;
    uint64_t pinned;
    PinDirs wpindirs;
    PinDirs bpindirs;
    int32_t staticScore;
    int32_t staticFeatCount;                         // number of valid entries of staticFeats
    std::array<int32_t, maxStaticFeats> staticFeats;
    bool scored;                                     // false: staticScore/staticFeats still to be evaluated
    bool realMove;
    // All 32 fields equal (lists element by element); the scored flag is not a field of the record. Tests only.
    bool operator==(const MyPos& o) const;
};

// The empty position: all zero, empty lists, score 0 (already known), realMove false.
inline constexpr MyPos emptyPos = [] {
    MyPos p{};
    p.scored = true;
    return p;
}();

// The half-move clock has reached 100.
constexpr bool fiftyMoveReached(const MyPos& p) { return (p.basicPos.bpepcas & halfMoveClockMask) >= 0x6400; }
// The half-move clock is not 0.
constexpr bool halfMoveNonZero(const MyPos& p) { return (p.basicPos.bpepcas & halfMoveClockMask) != 0; }
// Colour to move, from bit 55 of the state word.
constexpr Color sideToMove(const MyPos& p) { return (p.basicPos.bpepcas & sideToMoveBit) ? Black : White; }

// ---------------------------------------------------------------------------------------------
// Move word: destination bits 0-5, origin 6-11, kind 12-13, index 14-17, tactical flag 18.

struct Move {
    uint32_t w;
    constexpr bool operator==(const Move&) const = default;
};

// Room for the longest (origin, destination) pair list of one position: pseudo-legal lists can exceed the
// 218 legal moves of the richest known position, so keep a wide margin.
inline constexpr int maxPairs = 512;

inline constexpr uint32_t moveKindMask = 0x3000;
inline constexpr uint32_t moveKindCastle = 0x1000;
inline constexpr uint32_t moveKindEnPas = 0x2000;
inline constexpr uint32_t moveKindPromo = 0x3000;
inline constexpr uint32_t moveTacticalBit = 0x40000;

// King (origin, destination) and rook (origin, destination) of castlings 0..3:
// white short, white long, black short, black long.
inline constexpr std::array<std::pair<int, int>, 4> castleKingSquares{{{4, 6}, {4, 2}, {60, 62}, {60, 58}}};
inline constexpr std::array<std::pair<int, int>, 4> castleRookSquares{{{7, 5}, {0, 3}, {63, 61}, {56, 59}}};

// The castling move of row i of castleKingSquares.
constexpr Move castleConstant(uint32_t i) {
    return Move{i << 14 | static_cast<uint32_t>(castleKingSquares[i].first) << 6 | moveKindCastle |
                static_cast<uint32_t>(castleKingSquares[i].second)};
}
inline constexpr Move castleWhiteShort = castleConstant(0);  // e1g1, 0x1106
inline constexpr Move castleWhiteLong = castleConstant(1);   // e1c1, 0x5102
inline constexpr Move castleBlackShort = castleConstant(2);  // e8g8, 0x9F3E
inline constexpr Move castleBlackLong = castleConstant(3);   // e8c8, 0xDF3A

// Promotion pieces by index 0..3.
inline constexpr std::array<Piece, 4> promoPieceTable{Knight, Bishop, Rook, Queen};

// Ordinary move from -> to.
constexpr Move makeMove(int from, int to) {
    return Move{static_cast<uint32_t>(from) << 6 | static_cast<uint32_t>(to)};
}
// En-passant capture from -> to taking the pawn on square captured (rank 4 or 5); fails for other squares.
Move makeEnPasMove(int from, int to, int captured);
// Promotion to piece (Knight..Queen) from -> to; fails with "Error in array index" for Pawn or King.
Move makePromoMove(Piece piece, int from, int to);
// The castling of a colour, king side or queen side.
constexpr Move castleMove(Color c, bool kingSide) {
    return c == White ? (kingSide ? castleWhiteShort : castleWhiteLong)
                      : (kingSide ? castleBlackShort : castleBlackLong);
}

constexpr int moveFrom(Move m) { return static_cast<int>((m.w >> 6) & 63); }
constexpr int moveTo(Move m) { return static_cast<int>(m.w & 63); }
constexpr bool isNormalMove(Move m) { return (m.w & moveKindMask) == 0; }
constexpr bool isCastle(Move m) { return (m.w & moveKindMask) == moveKindCastle; }
constexpr bool isPromotion(Move m) { return (m.w & moveKindMask) == moveKindPromo; }
// Promotion piece (index bits 14-15).
constexpr Piece promoPiece(Move m) { return promoPieceTable[(m.w >> 14) & 3]; }
// Rook (origin, destination) of a castling (index bits 14-15).
constexpr std::pair<int, int> castleInfo(Move m) { return castleRookSquares[(m.w >> 14) & 3]; }
// Square of the pawn an en-passant move captures (index bits 14-17).
int enPasSquare(Move m);
constexpr bool moveIsTactical(Move m) { return (m.w & moveTacticalBit) != 0; }

// A king's two-file step of an ordinary move becomes the side to move's castling; other moves unchanged.
Move checkCastle(Move m, const MyPos& p);
// A pawn's ordinary move onto the en-passant square becomes an en-passant capture; others unchanged.
Move checkEnPas(Move m, const MyPos& p);
// Promotion of move m's squares to the piece of letter q, r, n or b; any other character fails.
Move promoFromChar(char c, Move m);

// UCI text of a move: e2e4, e7e8q.
std::string showMove(Move m);
// "[" moves joined by "," "]" followed by tail: showList of StructText.h under a name of its own, so that
// the search and the driver's log lines need not include the text forms.
std::string showMoveList(std::span<const Move> ms, const std::string& tail);

// ---------------------------------------------------------------------------------------------
// Fatal errors

// A fatal error of the board or search code; its message is the system's exact error text.
struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws EngineError with the given text.
[[noreturn]] void fatalError(std::string msg);

// Offset of position i in a fixed table with bounds lower..upper; fails with the "Ix{Int}..." text.
int tableIndex(int i, int lower, int upper);

// ---------------------------------------------------------------------------------------------
// Millisecond clock values wrap around as signed 32-bit numbers; compare them only through their difference.

// Wrap-around difference later - earlier in milliseconds.
constexpr int32_t millisBetween(int32_t earlier, int32_t later) {
    return wrapSub(later, earlier);
}
