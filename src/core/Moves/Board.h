// Position update: derived boards and attack maps, making moves, square changes, board queries and the
// (origin, destination) lists from which check evasions are built. The forms that only the tests use
// are in Moves/BoardExtras.h.
#pragma once

#include <cstdint>

#include "Moves/Moves.h"
#include "Struct/Struct.h"

// Pair lists use Moves.h's SqPair (origin, destination); Struct.h's maxPairs holds the longest.

// Key-and-material pair that a move carries through its square steps.
struct KeyMater {
    uint64_t zobkey;
    int32_t mater;
    bool operator==(const KeyMater&) const = default;
};

// --- Position refresh (each stage works in place on the record) ---

// Stage 1: colour, occupancy and piece-kind boards from basicPos.
void derivePieceBoards(MyPos& p);
// Stage 2: the twelve per-piece attack maps and the two colour maps; needs stage 1.
void computeAttacks(MyPos& p);
// Stage 3: the check board from the kings and the colour attack maps; needs stage 2.
void finishPositionUpdate(MyPos& p);
// The three stages in order.
void refreshPosition(MyPos& p);

// --- Making moves ---

// Makes move m on p and writes the position after it into out (out may be p itself); no allocation.
void doFromToMove(Move m, const MyPos& p, MyPos& out);
// The same, returning the new position.
MyPos doFromToMove(Move m, const MyPos& p);
// The side to move passes: side bit and key flipped, nothing else changes (out may be p itself).
void nullMoveBoard(const MyPos& p, MyPos& out);
// True when the side to move could take the other king (the mover left its king attacked); each side needs one king.
bool singlePieceTest(const MyPos& p);

// --- Square changes ---

// Key and material after the occupant of sq (read from white/occup and the board's code words) is taken off.
KeyMater clearKeyMater(int sq, const BPos& b, uint64_t whiteBoard, uint64_t occupBoard, KeyMater km);
// Key and material after piece (c, f) is put on sq of p, replacing its occupant.
KeyMater placeKeyMater(int sq, Color c, Piece f, const MyPos& p, KeyMater km);
// p with (c, f) put on sq, in place: board words, zobkey and mater change, derived fields stay until a refresh.
void changeSquareInPlace(int sq, Color c, Piece f, MyPos& p);

// --- Board queries ---

// True when the move's destination square is empty.
bool targetIsEmpty(const MyPos& p, Move m);
// On the position after m: true for a promotion or a pawn that has reached its seventh rank.
bool isPromoOrSeventh(const MyPos& p, Move m);
// Appends (origin, t) for every t of targets, lowest first; returns the new end.
SqPair* squaresOfBitboard(int origin, uint64_t targets, SqPair* out);
// Ordinary move word of a pair; flag sets bit 18.
Move moveFromTo(bool flag, SqPair pr);
// Queen promotion of a pair.
Move queenPromoMove(SqPair pr);
// The one conversion of listed pairs into moves: a pawn arriving on the last rank becomes a queen promotion (bit 18
// clear, equal to the promotion generator's word), any other pair an ordinary move with bit 18 set when flag is.
Move pairToMove(const MyPos& p, SqPair pr, bool flag);
// Clears the castle bit of sq in the state word when sq is a1, e1, h1, a8, e8 or h8 (sq may be 64 or more).
uint64_t updateCastleRights(int sq, uint64_t e);
// The side-to-move step of every move and null move: zobkey xor zobSideKey.
KeyMater flipSideKey(KeyMater km);

// --- Check-evasion target lists ---

// Moves of side's unpinned knights, bishops, rooks, queens onto targets: group, origin, destination ascending.
SqPair* pieceMovesOnto(const MyPos& p, Color side, uint64_t targets, SqPair* out);
// Pawn captures onto targets (en-passant bits count as capturable), then pieceMovesOnto; kings excluded.
SqPair* fCheckTargets(const MyPos& p, Color side, uint64_t targets, SqPair* out);
// Squares strictly between king and checker along a diagonal (Bishop) or a rank/file (Rook).
uint64_t squaresBetween(Piece kind, int king, int checker);
// Blocking moves against a line check: pawn pushes onto the between squares, then pieceMovesOnto.
SqPair* fCheckBlocks(Piece kind, const MyPos& p, Color side, int checker, SqPair* out);
// Fatal error of the evasion generator when no piece gives check.
[[noreturn]] void genMoveFCheckErr();
// Fatal error of the evasion generator's dispatch on a checker kind it has no case for.
[[noreturn]] void genMoveFCheckCaseErr();
