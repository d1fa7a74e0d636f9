#pragma once
// Reading and writing the entries of the transposition table. Apart from the table because nothing in the
// programs calls them: the search neither stores nor probes entries (its game node answers every probe
// with "no entry"), only the tests do.

#include <cstdint>
#include <optional>

#include "Hash/TransTab.h"
#include "Struct/Struct.h"

// An entry as a probe returns it.
struct CacheHit {
    int depth;
    TTEntryType nodeType;
    int score;
    Move move;
    int32_t nodeCount;
    bool operator==(const CacheHit&) const = default;
};

// Packs the five values with the stored key bits and the generation; only the score is masked.
PCacheEn packEntry(uint64_t ttZeMask, uint64_t gen, uint64_t key, int depth, TTEntryType nodeType, int score,
                   Move move, int32_t nodeCount);
// The five values of a packed entry.
CacheHit unpackEntry(const PCacheEn& e);
// True when the entry's stored key bits (0, 1 and log2 n up) are those of key; index = key & ttLoMask.
bool keyMatches(uint64_t ttMask, uint64_t ttZeMask, uint64_t key, uint64_t index, uint64_t keyWord);

// The first entry of the key's bucket that holds the key, unpacked; nothing when none does.
std::optional<CacheHit> readCache(const Cache& c, uint64_t key);
// Stores the values in the key's bucket: over an entry of the same key, else over the first entry,
// unless entry 2 or 3 is of another generation with a smaller key word.
void writeCache(const Cache& c, uint64_t key, int depth, TTEntryType nodeType, int score, Move move,
                int32_t nodeCount);
