#pragma once
// Exchange helpers that only the tests use: both sides' pieces at once, the squares two pieces attack
// in common, the swap-list value of a gains list and the list of non-losing captures. Apart from
// Moves/SEE.h because nothing in the programs calls them; defined in SEE.cpp.

#include <cstdint>
#include <span>
#include <utility>

#include "Moves/SEE.h"

// (ownPieces, opponentPieces) of the colour.
std::pair<uint64_t, uint64_t> sidePieces(const MyPos& pos, Color c);
// (b, the squares a piece of that kind reaches from both a and b on a board holding only a and b).
std::pair<int, uint64_t> commonAttackSquares(Piece kind, int a, int b);

// Minimax with the option to stop over a gains list, newest gain first.
int32_t swapListValue(std::span<const int32_t> gainsNewestFirst);

// For each attacked enemy piece, its least valuable attacker when the exchange does not lose, in target order.
// Writes to out (capacity 64) and returns the new end.
SqPair* nonLosingCaptures(const MyPos& pos, Color side, SqPair* out);
