#pragma once
// The transposition table: n entries of 16 bytes (n a power of two, 2^18 .. 2^26) in buckets of four.
// An entry keeps only the key bits its bucket does not give; the 16-bit score fills the freed bits
// 2 to 17 of the key word, which is why the table never has fewer than 2^18 entries.

#include <cstdint>
#include <memory>
#include <optional>

#include "Config/Config.h"
#include "Struct/Struct.h"

// One packed entry: stored key bits and score, then generation, move, depth, node type, node count.
struct PCacheEn {
    uint64_t keyWord;
    uint64_t infoWord;
};

// Table handle. Copies share the one zeroed block of memory, which lives while any copy does.
struct Cache {
    std::shared_ptr<PCacheEn[]> ttMem;
    uint64_t ttLoMask;  // n - 1
    uint64_t ttMask;    // (n - 1) & ~3: bits selecting the bucket, left in place
    uint64_t ttZeMask;  // ~(n - 1): key bits an entry stores
    uint64_t ttGen;     // generation 0..15
};

// An entry as a probe returns it.
struct CacheHit {
    int depth;
    int nodeType;
    int score;
    Move move;
    int32_t nodeCount;
    bool operator==(const CacheHit&) const = default;
};

inline constexpr int64_t ttMinEntries = int64_t{1} << 18;
// Largest table: 1 GiB of entries; larger settings are clamped to it.
inline constexpr int64_t ttMaxEntries = int64_t{1} << 26;

// Entry count for a "ttSize" setting: the largest power of two not above it, at least 2^18 (also for
// a missing, zero or negative setting) and at most ttMaxEntries.
int64_t cacheEntryCount(std::optional<int64_t> ttSize);
// A new zeroed table of cacheEntryCount(ttSize) entries, generation 0; throws EngineError
// "malloc: out of memory" when the memory cannot be had.
Cache newCacheOfSize(std::optional<int64_t> ttSize);
// A new table sized from the configuration's integer setting "ttSize" (2^18 entries when absent).
Cache newCache(const Config& config);

// Packs the five values with the stored key bits and the generation; only the score is masked.
PCacheEn packEntry(uint64_t ttZeMask, uint64_t gen, uint64_t key, int depth, int nodeType, int score, Move move,
                   int32_t nodeCount);
// The five values of a packed entry.
CacheHit unpackEntry(const PCacheEn& e);
// True when the entry's stored key bits (0, 1 and log2 n up) are those of key; index = key & ttLoMask.
bool keyMatches(uint64_t ttMask, uint64_t ttZeMask, uint64_t key, uint64_t index, uint64_t keyWord);

// The first entry of the key's bucket that holds the key, unpacked; nothing when none does.
std::optional<CacheHit> readCache(const Cache& c, uint64_t key);
// Stores the values in the key's bucket: over an entry of the same key, else over the first entry,
// unless entry 2 or 3 is of another generation with a smaller key word.
void writeCache(const Cache& c, uint64_t key, int depth, int nodeType, int score, Move move, int32_t nodeCount);
// The same table with the next generation (0..15, cycling); c is unchanged.
Cache newGener(const Cache& c);
