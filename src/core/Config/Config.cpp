/*
 * Implements the map-backed settings: each set operation copies both maps, changes one entry and
 * returns a fresh shared MConfig, so an existing configuration never changes. The built-in
 * settings live in one static MConfig, defaultGConfig shares a single copy of it, and the Or
 * lookups fall back to the caller's default.
 */
#include "Config/Config.h"

#include "Struct/Struct.h"

int32_t Config::getIntParamOr(const std::string& key, int32_t dflt) const {
    const auto v = getIntParam(key);
    return v ? *v : dflt;
}

std::string Config::getStrParamOr(const std::string& key, const std::string& dflt) const {
    const auto v = getStrParam(key);
    return v ? *v : dflt;
}

MConfig::MConfig(std::map<std::string, int32_t> ints, std::map<std::string, std::string> strs)
    : ints_(std::move(ints)), strs_(std::move(strs)) {}

GConfig MConfig::readConfig(const std::string&) const { return defaultGConfig(); }

GConfig MConfig::setIntParam(const std::string& key, int32_t value) const {
    // ints[key] adds a missing key or overwrites a present one; working on the copy keeps this
    // configuration unchanged.
    auto ints = ints_;
    ints[key] = value;
    return std::make_shared<const MConfig>(std::move(ints), strs_);
}

std::optional<int32_t> MConfig::getIntParam(const std::string& key) const {
    const auto it = ints_.find(key);
    if (it == ints_.end()) return std::nullopt;
    return it->second;
}

GConfig MConfig::setStrParam(const std::string& key, const std::string& value) const {
    auto strs = strs_;
    strs[key] = value;
    return std::make_shared<const MConfig>(ints_, std::move(strs));
}

std::optional<std::string> MConfig::getStrParam(const std::string& key) const {
    const auto it = strs_.find(key);
    if (it == strs_.end()) return std::nullopt;
    return it->second;
}

const MConfig& defaultMConfig() {
    static const MConfig dflt({{"logLevel", 0},
                               {"ttSize", intPower(2, 19)},
                               {"ttWindow", 0},  // kept: the programs never read it
                               {"firstDepth", 1},
                               {"maxDepth", 20},
                               {"graceMs", 200}},  // kept: the programs never read it
                              {{"evalParamsFile", "evalParams"}});
    return dflt;
}

GConfig defaultGConfig() {
    // Built on the first call; every caller then receives the same shared pointer.
    static const GConfig dflt = std::make_shared<const MConfig>(defaultMConfig());
    return dflt;
}

int32_t intPower(int32_t base, int64_t exponent) {
    if (exponent < 0) fatalError("Negative exponent");
    // Products wrap to 32 bits: multiply as unsigned, read back as two's complement.
    uint32_t x = static_cast<uint32_t>(base);
    uint32_t acc = 1;
    // Square-and-multiply over the exponent's bits: 3^5 (binary 101) multiplies acc by 3, squares
    // x to 9 and then 81, and multiplies acc by 81 for 243. The ttSize default 2^19 is 524288.
    while (exponent > 0) {
        if (exponent & 1) acc *= x;
        x *= x;
        exponent >>= 1;
    }
    return static_cast<int32_t>(acc);
}
