/*
 * Sizes and allocates the transposition table: the setting becomes a power-of-two entry count, the
 * count gives the masks, and newGener copies the handle, sharing its memory, with the next
 * generation.
 */
#include "Hash/TransTab.h"

#include <bit>
#include <cstdlib>

int64_t cacheEntryCount(std::optional<int64_t> ttSize) {
    if (!ttSize || *ttSize < ttMinEntries) return ttMinEntries;
    // Example: a setting of 1000000 gives 524288 (2^19) entries.
    const int64_t p = static_cast<int64_t>(std::bit_floor(static_cast<uint64_t>(*ttSize)));
    return p < ttMaxEntries ? p : ttMaxEntries;
}

Cache newCacheOfSize(std::optional<int64_t> ttSize) {
    const int64_t n = cacheEntryCount(ttSize);
    // Zeroed memory: a probe of a bucket never written reads no leftovers of earlier programs.
    auto* mem = static_cast<PCacheEn*>(std::calloc(static_cast<size_t>(n), sizeof(PCacheEn)));
    if (mem == nullptr) fatalError("malloc: out of memory");
    // For n = 2^18: lo 0x3FFFF, bucket mask 0x3FFFC, stored-key mask ~0x3FFFF.
    const uint64_t lo = static_cast<uint64_t>(n) - 1;
    return Cache{std::shared_ptr<PCacheEn[]>(mem, std::free), lo, lo & ~uint64_t{3}, ~lo, 0};
}

Cache newCache(const Config& config) {
    const std::optional<int32_t> size = config.getIntParam("ttSize");
    return newCacheOfSize(size ? std::optional<int64_t>(*size) : std::nullopt);
}

Cache newGener(const Cache& c) {
    Cache next = c;
    // After 15, 16 & 0x2F gives 0.
    next.ttGen = (c.ttGen + 1) & 0x2F;
    return next;
}
