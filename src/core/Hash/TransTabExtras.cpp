#include "Hash/TransTabExtras.h"

PCacheEn packEntry(uint64_t ttZeMask, uint64_t gen, uint64_t key, int depth, TTEntryType nodeType, int score,
                   Move move, int32_t nodeCount) {
    const uint64_t keyWord = (key & ttZeMask) | ((static_cast<uint64_t>(score) & 0xFFFF) << 2) | (key & 3);
    // Move, depth and node type share the low 32 bits unmasked: out-of-range values spill into the
    // neighbouring fields, but never past bit 31.
    const uint32_t low = (move.w << 6) | (static_cast<uint32_t>(depth) << 25) | (static_cast<uint32_t>(nodeType) << 30);
    const uint64_t infoWord = gen | (static_cast<uint64_t>(static_cast<uint32_t>(nodeCount)) << 32) | low;
    return PCacheEn{keyWord, infoWord};
}

CacheHit unpackEntry(const PCacheEn& e) {
    // The type field has two bits: 3 is no type the search stores, but it reads back as it was packed.
    return CacheHit{static_cast<int>((e.infoWord >> 25) & 0x1F), static_cast<TTEntryType>((e.infoWord >> 30) & 3),
                    static_cast<int16_t>(static_cast<uint16_t>(e.keyWord >> 2)),
                    Move{static_cast<uint32_t>((e.infoWord >> 6) & 0x7FFFF)},
                    static_cast<int32_t>(static_cast<uint32_t>(e.infoWord >> 32))};
}

bool keyMatches(uint64_t ttMask, uint64_t ttZeMask, uint64_t key, uint64_t index, uint64_t keyWord) {
    return key == ((keyWord & ttZeMask) | (index & ttMask) | (keyWord & 3));
}

std::optional<CacheHit> readCache(const Cache& c, uint64_t key) {
    const uint64_t index = key & c.ttLoMask;
    const PCacheEn* bucket = c.ttMem.get() + (key & c.ttMask);
    for (int i = 0; i < 4; ++i)
        if (keyMatches(c.ttMask, c.ttZeMask, key, index, bucket[i].keyWord)) return unpackEntry(bucket[i]);
    return std::nullopt;
}

void writeCache(const Cache& c, uint64_t key, int depth, TTEntryType nodeType, int score, Move move,
                int32_t nodeCount) {
    const uint64_t index = key & c.ttLoMask;
    PCacheEn* bucket = c.ttMem.get() + (key & c.ttMask);
    const PCacheEn entry = packEntry(c.ttZeMask, c.ttGen, key, depth, nodeType, score, move, nodeCount);
    // The same key is always replaced; otherwise the first entry goes, unless the second or third holds an
    // older generation with a smaller key word. The fourth entry is never chosen as a victim.
    int victim = 0;
    for (int i = 0; i < 4; ++i) {
        if (keyMatches(c.ttMask, c.ttZeMask, key, index, bucket[i].keyWord)) {
            bucket[i] = entry;
            return;
        }
        if (i == 3) {
            bucket[victim] = entry;
            return;
        }
        if (i > 0 && (bucket[i].infoWord & 0x2F) != c.ttGen && bucket[victim].keyWord > bucket[i].keyWord) victim = i;
    }
}
