#pragma once
// Core value forms that only the tests use: the content of one square of a position, the en-passant
// kind test and the tactical flag of a move word, and the deadline test on the wrapping millisecond
// clock. Apart from Struct/Struct.h because nothing in the programs calls them (the board code decodes
// squares in place, and the driver compares clock values through millisBetween); defined in Struct.cpp.

#include <cstdint>

#include "Struct/Struct.h"

// Content of one square: Empty, or Busy with a colour and a piece.
struct SquareContent {
    bool busy;
    Color color;  // meaningful only when busy
    Piece piece;  // meaningful only when busy
    constexpr bool operator==(const SquareContent& o) const {
        return busy == o.busy && (!busy || (color == o.color && piece == o.piece));
    }
};
// The empty square.
inline constexpr SquareContent Empty{false, White, Pawn};
// A square holding a man of colour c and kind p.
constexpr SquareContent Busy(Color c, Piece p) { return SquareContent{true, c, p}; }

// Content of a square (64 and above read Empty); occupancy and colour from occup/white, piece from the planes.
SquareContent squareContentOf(const MyPos& p, int sq);

// The move is an en-passant capture.
constexpr bool isEnPassant(Move m) { return (m.w & moveKindMask) == moveKindEnPas; }
// The move word with its tactical flag (bit 18) set.
constexpr Move setMoveTactical(Move m) { return Move{m.w | moveTacticalBit}; }

// True once the clock value now has reached or passed deadline (valid while they lie < 2^31 ms apart).
constexpr bool deadlineReached(int32_t now, int32_t deadline) { return millisBetween(deadline, now) >= 0; }
