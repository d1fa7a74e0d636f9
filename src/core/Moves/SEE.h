#pragma once
// Static exchange evaluation: the attackers of a square, the cheapest of them, the play-out of the
// captures on one square and the capture lists of the move ordering. The exchange helpers that only
// the tests use are in Moves/SEEExtras.h.

#include <array>
#include <cstdint>

#include "Moves/Moves.h"
#include "Struct/Struct.h"

// The cheapest piece among some candidates: its square as a one-bit board (0 when there is none), kind and value.
struct Attacker {
    uint64_t bit;
    Piece kind;
    int32_t value;
};

// No attacker left among the candidates.
inline constexpr Attacker noAttacker{0, Pawn, 0};

// Every piece of either colour attacking the square, with the pieces on removed squares taken off the board
// (they neither attack nor block, so line pieces behind them join: x-rays).
uint64_t squareAttackers(const MyPos& pos, int sq, uint64_t removed);

// The least valuable piece among the candidates (pawn, knight, bishop, rook, queen, king; lowest square within a
// kind). The candidates must be of one colour.
Attacker leastValuableAttacker(const MyPos& pos, uint64_t candidates);

// The pieces of the colour.
uint64_t ownPieces(const MyPos& pos, Color c);
// The pieces of the colour's opponent.
uint64_t opponentPieces(const MyPos& pos, Color c);

// Plays out the captures on target from the exchange state whose gains list holds the single gain firstGain;
// the value for the side that made that capture.
int32_t runExchange(const MyPos& pos, int target, int32_t firstGain, uint64_t attackers, uint64_t capturerBit,
                    int32_t capturerValue, uint64_t removed, uint64_t capturerSide, uint64_t otherSide);

// Most captures one side can have: each own piece attacks at most eight enemy pieces, and own times enemy
// pieces is bounded by the 64 squares.
inline constexpr int maxSeeCaptures = 512;


// A capture with its key: the negated expected material result for the capturing side (smaller is better).
struct KeyedCapture {
    int32_t key;
    uint8_t from;
    uint8_t to;
};

// The capture lists of one side, each sorted best first (stable by key).
struct SeeLists {
    int goodCount = 0;
    int badCount = 0;
    std::array<KeyedCapture, maxSeeCaptures> good;
    std::array<KeyedCapture, maxSeeCaptures> bad;
};

// Lists every capture of an enemy piece by side into good (key <= 0) and bad (key > 0) captures, each best first.
// With wantBad false the bad list is left empty (the exchange values are still computed to classify).
void seeWorker(const MyPos& pos, Color side, SeeLists& out, bool wantBad = true);
