#pragma once
// Position-update forms that only the tests use: the null move and the square change returning a new
// position, the evasion targets of one checker as two lists, and the origin colour test of two moves.
// Apart from Moves/Board.h because nothing in the programs calls them; defined in Board.cpp.

#include <utility>

#include "Moves/Board.h"

// The side to move passes: the new position (nullMoveBoard(p, out) writes it in place).
MyPos nullMoveBoard(const MyPos& p);
// p with (c, f) put on sq: board words, zobkey and mater change, derived fields stay until a refresh.
MyPos changeSquare(int sq, Color c, Piece f, const MyPos& p);
// Captures of the checker into captOut and blocking moves into blockOut; returns both new ends.
std::pair<SqPair*, SqPair*> fCheckPieceTargets(Piece kind, const MyPos& p, Color side, int checker,
                                               SqPair* captOut, SqPair* blockOut);
// False only when both moves' origins hold pieces of one colour. Its one caller is the game node's
// targetSquareOk, which only the tests call.
bool moveSquareTest(const MyPos& p, Move m1, Move m2);
