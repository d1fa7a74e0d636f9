#pragma once
// Moves from the interface, checked by the rules of chess. The engine's own generators leave out en
// passant and under-promotion, so the moves a GUI sends are checked here against a complete list of
// legal moves, and sent on as the move words the position update makes correctly (an en-passant
// capture removes the pawn it takes, a promotion makes the piece named).

#include <optional>
#include <string_view>
#include <vector>

#include "Struct/Struct.h"

// Room for the moves of any position the FEN reader accepts, before the legality test too (at most
// 15 men x 27 targets + 8 king steps + 2 castlings).
constexpr int maxLegalMoves = 512;

// The square a pawn may capture onto en passant, or -1. The board does not record it, so it comes from
// the FEN's fourth field, kept only when it describes a possible capture (a pawn that just made a double
// step stands in front of it and the square and the one behind it are empty).
int fenEnPassantTarget(const MyPos& p, std::string_view fenText);
// After move m from p (made or about to be made): the square a double pawn step passed over, else -1.
int enPassantTargetAfter(const MyPos& p, Move m);
// Every legal move of the side to move of the refreshed position p: captures en passant onto epTarget
// (-1: none), the four promotions, castling through unattacked squares. Returns the number written.
int legalMoves(const MyPos& p, int epTarget, Move* out);
// The legal move that the interface's move names (same origin, destination and promotion piece; a
// pawn reaching the last rank must name its piece), or nothing when the move is not legal in p.
std::optional<Move> legalMoveFor(const MyPos& p, int epTarget, Move guiMove);
// The beginning of line up to its first move that is not legal in the position the moves before it
// reach from root (epTarget: root's en-passant square). The first move is kept whatever it is: it is
// the root move the search answers with, and the answer checks it on its own.
std::vector<Move> legalLinePrefix(const std::vector<Move>& line, const MyPos& root, int epTarget);
