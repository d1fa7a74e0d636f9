/*
 * Tests of the transposition table, which is built from a configuration or a requested size and
 * then read and written by key. The tests check the masks that split a key into a bucket index and
 * stored bits, and the packing of each entry into a key word and an info word. They also cover
 * generation cycling, copies that share one table, key matching, and which of a bucket's four
 * entries a store replaces. Several tests write packed entries straight into bucket memory to set
 * up a state, then check what writeCache or readCache does with it.
 */
#include "Hash/TransTab.h"
#include "Hash/TransTabExtras.h"

#include <gtest/gtest.h>

#include "Config/Config.h"

#include "TestSupport.h"

namespace {

// The type field's fourth value: no type the search stores, but the field holds it like the others.
constexpr TTEntryType fourthType = static_cast<TTEntryType>(3);

// The default size gives 524288 entries, so ttLoMask is 0x7FFFF. ttMask clears the two low bits to
// address the first entry of a four-entry bucket, and ttZeMask keeps the key bits above the index.
// At 16 bytes an entry, the table takes 8388608 bytes.
TEST(TransTab, DefaultSettingGivesHalfAMillionEntries) {
    const Cache c = newCache(defaultMConfig());
    EXPECT_EQ(c.ttLoMask, 0x7FFFFULL);
    EXPECT_EQ(c.ttMask, 0x7FFFCULL);
    EXPECT_EQ(c.ttZeMask, ~0x7FFFFULL);
    EXPECT_EQ(c.ttGen, 0ULL);
    EXPECT_NE(c.ttMem, nullptr);
    EXPECT_EQ(sizeof(PCacheEn), 16u);
}

TEST(TransTab, SizesRoundDownToAPowerOfTwoWithinTheSupportedRange) {
    struct Case { std::optional<int64_t> ttSize; int64_t entries; };
    const Case cases[] = {
        {524288, 524288},      {1000000, 524288},     {1048576, 1048576},      {262143, 262144},
        {1, 262144},           {0, 262144},           {-5, 262144},            {std::nullopt, 262144},
        {262144, 262144},      {INT32_MAX, 1 << 26},  {int64_t{1} << 28, 1 << 26}, {INT64_MAX, 1 << 26},
        {INT64_MIN, 262144},   {(1 << 26) + 1, 1 << 26},
    };
    // Sizes round down to a power of two and are clamped to the range 262144 .. 1 << 26; for
    // example 1000000 gives 524288. Zero, negative and missing sizes give the minimum, and so does
    // 262143, which is below it. On failure the requested size is printed, or -999 when it is
    // missing.
    for (const Case& c : cases) EXPECT_EQ(cacheEntryCount(c.ttSize), c.entries) << c.ttSize.value_or(-999);
}

// A configuration without ttSize falls back to the minimum of 262144 entries. setIntParam returns
// a GConfig, which is dereferenced to reach the MConfig.
TEST(TransTab, ConfigurationWithoutTtSizeGivesTheMinimum) {
    const MConfig none({}, {});
    EXPECT_EQ(newCache(none).ttLoMask, 262143ULL);
    const GConfig big = defaultMConfig().setIntParam("ttSize", 1048576);
    EXPECT_EQ(newCache(*big).ttLoMask, 1048575ULL);
}

TEST(TransTab, NewTableStartsZeroed) {
    const Cache c = newCacheOfSize(0);
    // Only every 4099th entry is checked, which spreads a sparse sample across the whole table.
    for (int64_t i = 0; i < cacheEntryCount(0); i += 4099) {
        EXPECT_EQ(c.ttMem[i].keyWord, 0ULL);
        EXPECT_EQ(c.ttMem[i].infoWord, 0ULL);
    }
}

TEST(TransTab, PackingRoundTripsEveryFieldInRange) {
    const uint64_t zeMask = ~0x7FFFFULL;
    SplitMix64 rng{7};
    // The loops cover depths 0..31 and all four type values, with scores over the signed 16-bit
    // range, moves up to 0x7FFFF and node counts over the full 32 bits. The generation lands in
    // the low bits of the info word.
    for (int depth = 0; depth <= 31; ++depth)
        for (const TTEntryType nodeType : {TTUpper, TTLower, TTExact, fourthType})
            for (int i = 0; i < 200; ++i) {
                const uint64_t key = i % 2 ? rng.next() : 0;
                const uint64_t gen = rng.next() % 16;
                const int score = static_cast<int>(rng.next() % 65536) - 32768;
                const Move move{static_cast<uint32_t>(rng.next() & 0x7FFFF)};
                const int32_t nodes = static_cast<int32_t>(static_cast<uint32_t>(rng.next()));
                const PCacheEn e = packEntry(zeMask, gen, key, depth, nodeType, score, move, nodes);
                ASSERT_EQ(unpackEntry(e), (CacheHit{depth, nodeType, score, move, nodes}));
                ASSERT_EQ(e.infoWord & 0x3F, gen);
                // The stored bits must match again when keyMatches gets the bucket mask and the
                // key's low index bits.
                ASSERT_TRUE(keyMatches(0x7FFFC, zeMask, key, key & 0x7FFFF, e.keyWord));
            }
    // Edge values: the score limits, the smallest and largest moves, INT32_MIN nodes, an all-ones
    // key, depth 31 and generation 15.
    for (int score : {-32768, -20000, -1, 0, 1, 20000, 32767}) {
        for (uint32_t move : {0u, 1u, 0x40000u, 0x7FFFFu}) {
            const PCacheEn e = packEntry(zeMask, 15, ~0ULL, 31, fourthType, score, Move{move}, INT32_MIN);
            EXPECT_EQ(unpackEntry(e), (CacheHit{31, fourthType, score, Move{move}, INT32_MIN}));
        }
    }
}

TEST(TransTab, OutOfRangeScoresAndCountsWrap) {
    struct Case { int score; int readBack; };
    // Scores keep only 16 bits and wrap, so 40000 reads back as 40000 - 65536 = -25536, and 32768
    // reads back as -32768.
    const Case cases[] = {{32768, -32768}, {40000, -25536}, {-32769, 32767}};
    for (const Case& c : cases)
        EXPECT_EQ(unpackEntry(packEntry(~0x7FFFFULL, 0, 0, 1, TTLower, c.score, Move{0}, 0)).score, c.readBack);
    EXPECT_EQ(unpackEntry(packEntry(~0x7FFFFULL, 0, 0, 1, TTLower, 0, Move{0}, -1)).nodeCount, -1);
    // A depth of 32 spills into the node type; the score never reaches the key bits.
    const CacheHit h = unpackEntry(packEntry(~0x7FFFFULL, 0, 0, 32, TTUpper, 0, Move{0}, 0));
    EXPECT_EQ(h.depth, 0);
    EXPECT_EQ(h.nodeType, TTLower);
}

TEST(TransTab, CutOffsAndExactScoresBoundTheNodeFromBelow) {
    const struct {
        TTEntryType type;
        bool lowerBound;
    } cases[] = {{TTUpper, false}, {TTLower, true}, {TTExact, true}};
    // Only TTUpper fails to bound the node from below.
    for (const auto& c : cases) EXPECT_EQ(isLowerBound(c.type), c.lowerBound) << c.type;
}

TEST(TransTab, GenerationsCycleThroughSixteenValues) {
    const Cache c = newCacheOfSize(0);
    Cache g = c;
    // newGener returns a new Cache value: fifteen steps reach 15, the sixteenth wraps to 0, and
    // the original keeps generation 0 and the same memory.
    for (int i = 0; i < 15; ++i) g = newGener(g);
    EXPECT_EQ(g.ttGen, 15ULL);
    EXPECT_EQ(newGener(g).ttGen, 0ULL);
    EXPECT_EQ(c.ttGen, 0ULL);
    EXPECT_EQ(g.ttMem, c.ttMem);
}

TEST(TransTab, AStoredEntryIsFoundAgainThroughAnyCopy) {
    const Cache c = newCacheOfSize(0);
    // The copy shares ttMem with c, so a write through either one is seen by a read through the
    // other.
    const Cache copy = newGener(c);
    const uint64_t key = 0x123456789ABCDEF1ULL;
    EXPECT_FALSE(readCache(c, key).has_value());
    writeCache(c, key, 7, TTExact, -1234, Move{0x1234}, 99999);
    EXPECT_EQ(readCache(copy, key), (CacheHit{7, TTExact, -1234, Move{0x1234}, 99999}));
    writeCache(copy, key, 9, TTLower, 50, Move{0x42}, 3);
    EXPECT_EQ(readCache(c, key), (CacheHit{9, TTLower, 50, Move{0x42}, 3}));
}

// Keys in the bucket of key 0x...F1 that differ only in stored bits.
uint64_t sameBucket(uint64_t base, int variant) { return base ^ (static_cast<uint64_t>(variant) << 40); }

TEST(TransTab, KeysOfOtherBucketsOrOtherStoredBitsNeverMatch) {
    const Cache c = newCacheOfSize(0);
    const uint64_t key = 0xFEDCBA9876543210ULL;
    writeCache(c, key, 3, TTLower, 10, Move{5}, 1);
    // In the minimum-size table, bits 2..17 pick the bucket, so flipping one of them looks in
    // another bucket.
    for (int b : {2, 5, 17}) EXPECT_FALSE(readCache(c, key ^ (1ULL << b)).has_value()) << b;
    // These flips keep the bucket: bits 0 and 1 are compared as low index bits, and bits 18 and up
    // are stored in the key word. None of them may match.
    for (int b : {0, 1, 18, 40, 63}) EXPECT_FALSE(readCache(c, key ^ (1ULL << b)).has_value()) << b;
    EXPECT_TRUE(readCache(c, key).has_value());
}

TEST(TransTab, ReplacementPrefersTheSameKeyThenTheFirstEntry) {
    const Cache c = newCacheOfSize(0);
    const uint64_t base = 0x0000000000001234ULL;  // bucket 0x48d, entries 0x1234..0x1237
    // Masking the key with ttMask gives the first entry of its bucket. Later writes go straight
    // into this memory and bypass writeCache.
    PCacheEn* bucket = c.ttMem.get() + (base & c.ttMask);
    for (int v = 1; v <= 4; ++v) writeCache(c, sameBucket(base, v), v, TTUpper, 0, Move{0}, v);
    // Every store of a new key replaced entry 1 (entries 2 to 4 held zero keys of generation 0).
    EXPECT_EQ(unpackEntry(bucket[0]).nodeCount, 4);
    // Fill entries 2 to 4 directly, all of the current generation.
    for (int i = 1; i < 4; ++i)
        bucket[i] = packEntry(c.ttZeMask, 0, sameBucket(base, 10 + i), 1, TTUpper, 0, Move{0}, 10 + i);
    // Now all four entries are nonzero keys of the current generation, and a new key still goes
    // into entry 1.
    writeCache(c, sameBucket(base, 20), 1, TTUpper, 0, Move{0}, 20);
    EXPECT_EQ(unpackEntry(bucket[0]).nodeCount, 20);
    // Same key as entry 4: it is overwritten there, never elsewhere.
    writeCache(c, sameBucket(base, 13), 5, TTUpper, 0, Move{0}, 33);
    EXPECT_EQ(unpackEntry(bucket[3]).nodeCount, 33);
    EXPECT_EQ(unpackEntry(bucket[0]).nodeCount, 20);
}

TEST(TransTab, OlderEntriesWithSmallerKeyWordsAreReplacedFirst) {
    const uint64_t base = 0x0000000000005678ULL;
    struct Case {
        uint64_t gen2, gen3;
        int key1, key2, key3;  // key variants: larger variant, larger key word
        int victim;
    };
    // Each case sets entries 1 to 3 and names the entry that the store of key variant 30 must
    // replace.
    const Case cases[] = {
        {0, 0, 9, 5, 3, 0},  // entries 2 and 3 of the current generation: entry 1 goes
        {1, 0, 9, 5, 3, 1},  // entry 2 older and smaller than entry 1
        {1, 1, 9, 5, 3, 2},  // entry 3 older and smaller than entry 2
        {1, 1, 9, 3, 5, 1},  // entry 3 older but larger than entry 2
        {1, 0, 5, 9, 3, 0},  // entry 2 older but larger than entry 1, entry 3 current
    };
    for (const Case& k : cases) {
        const Cache c = newCacheOfSize(0);
        PCacheEn* bucket = c.ttMem.get() + (base & c.ttMask);
        bucket[0] = packEntry(c.ttZeMask, 0, sameBucket(base, k.key1), 1, TTUpper, 0, Move{0}, 1);
        bucket[1] = packEntry(c.ttZeMask, k.gen2, sameBucket(base, k.key2), 1, TTUpper, 0, Move{0}, 2);
        bucket[2] = packEntry(c.ttZeMask, k.gen3, sameBucket(base, k.key3), 1, TTUpper, 0, Move{0}, 3);
        // Entry 4 has generation 7 and the smallest key variant, yet it keeps its contents in
        // every case.
        bucket[3] = packEntry(c.ttZeMask, 7, sameBucket(base, 1), 1, TTUpper, 0, Move{0}, 4);
        writeCache(c, sameBucket(base, 30), 2, TTUpper, 0, Move{0}, 99);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(unpackEntry(bucket[i]).nodeCount, i == k.victim ? 99 : i + 1) << "victim " << k.victim;
    }
}

TEST(TransTab, TwoMatchingEntriesResolveToTheEarlierOne) {
    const Cache c = newCacheOfSize(0);
    const uint64_t key = 0x00000000000ABCD0ULL;
    PCacheEn* bucket = c.ttMem.get() + (key & c.ttMask);
    // Entries 2 and 3 hold the same key, and entry 1 holds other stored bits of the same bucket.
    bucket[1] = packEntry(c.ttZeMask, 0, key, 1, TTUpper, 0, Move{0}, 1);
    bucket[2] = packEntry(c.ttZeMask, 0, key, 2, TTUpper, 0, Move{0}, 2);
    bucket[0] = packEntry(c.ttZeMask, 0, sameBucket(key, 3), 1, TTUpper, 0, Move{0}, 0);
    // The read returns entry 2, the earlier of the two matches.
    EXPECT_EQ(readCache(c, key)->nodeCount, 1);
    // The store overwrites that same earlier match and leaves entry 3 as it was.
    writeCache(c, key, 3, TTUpper, 0, Move{0}, 7);
    EXPECT_EQ(unpackEntry(bucket[1]).nodeCount, 7);
    EXPECT_EQ(unpackEntry(bucket[2]).nodeCount, 2);
}

}  // namespace
