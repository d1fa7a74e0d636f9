#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Config/Config.h"
#include "Search/Status.h"

// A log line for the caller to route: category ("Warn") and message.
struct ParamLogLine {
    std::string category;
    std::string text;
    bool operator==(const ParamLogLine&) const = default;
};

// Setting that names the parameter file when the command line does not, and the suffix after the version.
inline constexpr std::string_view paramFileKey = "evalParamsFile";
inline constexpr std::string_view paramFileSuffix = ".txt";
// Larger parameter files are refused.
inline constexpr std::size_t maxParamFileSize = std::size_t{1} << 20;

// The entries of a parameter-file text as (name, value) in line order, each value clamped to its parameter's
// bounds. Lines without "=", with an unknown name or with a value that is not a number are skipped, each with a
// "Warn" line in log naming fileName, the line number and the reason; past twenty such lines one more "Warn" line
// only counts the rest.
std::vector<std::pair<std::string, double>> readEvalParams(std::string_view text, std::string_view fileName,
                                                           std::vector<ParamLogLine>& log);

// What loading the parameters gives: the command-line file name when that file was read (else empty), the
// evaluation state, and the log lines to route.
struct LoadedEvalParams {
    std::string fileName;
    EvalState state;
    std::vector<ParamLogLine> log;
};

// Reads the named file, or else the configured one (setting "-" version ".txt"), falling back to the defaults.
LoadedEvalParams loadEvalParams(const Config& config, std::string_view version,
                                const std::optional<std::string>& fileName);
