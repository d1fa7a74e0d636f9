/*
 * Unit tests fix the configuration object's contract. The defaults hold six integer settings and
 * one string setting. Lookups use the exact key and keep the two kinds apart, and the Or readers
 * fall back only when a key is absent. Setters return a new configuration and leave the one they
 * were called on unchanged, readConfig gives the defaults whatever text it gets, and intPower
 * wraps to 32 bits.
 */
#include "Config/Config.h"

#include <gtest/gtest.h>

#include "Struct/Struct.h"

namespace {

TEST(Config, DefaultsHoldTheBuiltInSettings) {
    const MConfig& c = defaultMConfig();
    // Each row's key is streamed into a failing check's message, so the report names the setting.
    const struct {
        const char* key;
        int32_t value;
    } ints[] = {{"logLevel", 0}, {"ttSize", 524288}, {"ttWindow", 0},
                {"firstDepth", 1}, {"maxDepth", 20},  {"graceMs", 200}};
    for (const auto& i : ints) EXPECT_EQ(c.getIntParam(i.key), i.value) << i.key;
    // Counting the map catches an extra or dropped default that the table alone would miss.
    EXPECT_EQ(c.intParams().size(), 6u);
    EXPECT_EQ(c.getStrParam("evalParamsFile"), "evalParams");
    EXPECT_EQ(c.strParams().size(), 1u);
}

TEST(Config, KeysAreCaseSensitiveAndTheTwoKindsAreSeparate) {
    const MConfig& c = defaultMConfig();
    // Both case variants miss, and neither kind answers for a key stored as the other kind.
    EXPECT_EQ(c.getIntParam("ttsize"), std::nullopt);
    EXPECT_EQ(c.getIntParam("TTSIZE"), std::nullopt);
    EXPECT_EQ(c.getStrParam("ttSize"), std::nullopt);
    EXPECT_EQ(c.getIntParam("evalParamsFile"), std::nullopt);
}

TEST(Config, OrReadersFallBackOnlyForMissingKeys) {
    const MConfig& c = defaultMConfig();
    // maxDepth exists, so its stored 20 wins over the fallback 7.
    EXPECT_EQ(c.getIntParamOr("maxDepth", 7), 20);
    EXPECT_EQ(c.getIntParamOr("depth", 7), 7);
    EXPECT_EQ(c.getStrParamOr("evalParamsFile", "x"), "evalParams");
    EXPECT_EQ(c.getStrParamOr("logFile", "x"), "x");
}

TEST(Config, SettingReturnsANewConfigurationAndLeavesTheOldOne) {
    const GConfig changed = defaultMConfig().setIntParam("maxDepth", 12);
    EXPECT_EQ(changed->getIntParam("maxDepth"), 12);
    EXPECT_EQ(defaultMConfig().getIntParam("maxDepth"), 20);
    EXPECT_EQ(changed->getStrParam("evalParamsFile"), "evalParams");
    EXPECT_EQ(changed->getIntParam("ttSize"), 524288);

    const GConfig added = defaultGConfig()->setStrParam("name", "a");
    EXPECT_EQ(added->getStrParam("name"), "a");
    EXPECT_EQ(defaultGConfig()->getStrParam("name"), std::nullopt);
    const GConfig twice = added->setStrParam("name", "b");
    EXPECT_EQ(twice->getStrParam("name"), "b");
    EXPECT_EQ(added->getStrParam("name"), "a");
    // Setting name a second time replaced its value rather than adding an entry, leaving
    // evalParamsFile and name.
    EXPECT_EQ(dynamic_cast<const MConfig&>(*twice).strParams().size(), 2u);
    EXPECT_EQ(twice->getIntParamOr("maxDepth", 0), 20);
}

TEST(Config, ReadConfigGivesTheDefaultsWhateverTheText) {
    for (const char* text : {"", "maxDepth=3", "garbage"}) {
        // Starting from maxDepth 3 shows that the result comes from the defaults, not from the
        // receiver.
        const GConfig c = defaultMConfig().setIntParam("maxDepth", 3)->readConfig(text);
        EXPECT_EQ(c->getIntParam("maxDepth"), 20) << text;
        EXPECT_EQ(c->getStrParam("evalParamsFile"), "evalParams") << text;
    }
}

TEST(Config, IntPowerWrapsToThirtyTwoBits) {
    const struct {
        int32_t base;
        int64_t exponent;
        int32_t result;
    } cases[] = {{2, 19, 524288},  {2, 18, 262144}, {5, 0, 1},   {2, 31, -2147483647 - 1}, {2, 32, 0},
                 {3, 5, 243},      {-3, 3, -27},    {7, 1, 7},   {0, 0, 1},                {10, 10, 1410065408},
                 {-1, 1000001, -1}};
    // 10^10 is 10000000000, and subtracting 2*4294967296 leaves 1410065408; 2^31 lands on
    // INT32_MIN and 2^32 on 0.
    for (const auto& c : cases) EXPECT_EQ(intPower(c.base, c.exponent), c.result) << c.base << "^" << c.exponent;
    // A negative exponent must throw EngineError with exactly this message.
    try {
        intPower(2, -1);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "Negative exponent");
    }
}

}  // namespace
