#pragma once
// Settings: the configuration interface Config, its map-based implementation MConfig with the
// built-in defaults, and the integer power used for the table sizes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class Config;

// A configuration of any implementation together with its operations.
using GConfig = std::shared_ptr<const Config>;

// The configuration interface. Configurations are values: the set operations return a new
// configuration and leave this one unchanged.
class Config {
public:
    virtual ~Config() = default;
    // A configuration read from a text whose meaning the implementation decides. Tests only.
    virtual GConfig readConfig(const std::string& text) const = 0;
    // A copy with the integer setting key set to value. Tests only.
    virtual GConfig setIntParam(const std::string& key, int32_t value) const = 0;
    // The integer setting key, if present.
    virtual std::optional<int32_t> getIntParam(const std::string& key) const = 0;
    // A copy with the text setting key set to value. Tests only.
    virtual GConfig setStrParam(const std::string& key, const std::string& value) const = 0;
    // The text setting key, if present.
    virtual std::optional<std::string> getStrParam(const std::string& key) const = 0;
    // The integer setting key, or dflt when absent.
    virtual int32_t getIntParamOr(const std::string& key, int32_t dflt) const;
    // The text setting key, or dflt when absent. Tests only.
    virtual std::string getStrParamOr(const std::string& key, const std::string& dflt) const;
};

// Named integer and text settings in two separate maps; keys are case-sensitive.
class MConfig final : public Config {
public:
    MConfig(std::map<std::string, int32_t> ints, std::map<std::string, std::string> strs);

    GConfig readConfig(const std::string& text) const override;  // the defaults, whatever the text
    GConfig setIntParam(const std::string& key, int32_t value) const override;
    std::optional<int32_t> getIntParam(const std::string& key) const override;
    GConfig setStrParam(const std::string& key, const std::string& value) const override;
    std::optional<std::string> getStrParam(const std::string& key) const override;

    // The two maps. Tests only.
    const std::map<std::string, int32_t>& intParams() const { return ints_; }
    const std::map<std::string, std::string>& strParams() const { return strs_; }

private:
    std::map<std::string, int32_t> ints_;
    std::map<std::string, std::string> strs_;
};

// The built-in settings: logLevel 0, ttSize 2^19, ttWindow 0, firstDepth 1, maxDepth 20, graceMs 200,
// evalParamsFile "evalParams". ttWindow and graceMs are kept though the programs never read them.
const MConfig& defaultMConfig();
// The built-in settings as a GConfig.
GConfig defaultGConfig();

// base to the power exponent by repeated squaring in wrapping 32-bit arithmetic;
// a negative exponent fails with "Negative exponent".
int32_t intPower(int32_t base, int64_t exponent);
