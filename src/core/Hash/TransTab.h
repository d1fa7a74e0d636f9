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

// What an entry's score says about its node: the node type of an entry, as the search stores and reads it.
enum TTEntryType : int32_t {
    TTUpper = 0,  // the node failed low: its score is at most the stored one
    TTLower = 1,  // the node was cut off: its score is at least the stored one
    TTExact = 2,  // the stored score is the node's score
};
// The stored score bounds the node's score from below (a cut-off or an exact score): the entry's move
// is worth trying first.
constexpr bool isLowerBound(TTEntryType t) { return t == TTLower || t == TTExact; }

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
// The same table with the next generation (0..15, cycling); c is unchanged.
Cache newGener(const Cache& c);
