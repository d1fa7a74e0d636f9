#include "Params/ParamFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Eval/Eval.h"

namespace {

namespace fs = std::filesystem;

// One UTF-8 sequence at the start of s: its code point and length, or (-1, 1) for a byte that starts no valid
// sequence (such bytes are kept as they are and never count as white space).
std::pair<long, std::size_t> decodeUtf8(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len;
    long cp;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
    else return {-1, 1};
    if (s.size() < len) return {-1, 1};
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return {-1, 1};
        cp = cp << 6 | (b & 0x3F);
    }
    static constexpr long minOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minOfLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
    return {cp, len};
}

// Tab to carriage return, and the space separators of the Unicode tables (space and no-break space among them).
bool isWhiteSpace(long cp) {
    return (cp >= 9 && cp <= 13) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string removeWhiteSpace(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    while (!s.empty()) {
        const auto [cp, len] = decodeUtf8(s);
        if (!isWhiteSpace(cp)) r.append(s.substr(0, len));
        s.remove_prefix(len);
    }
    return r;
}

// Blank lines and lines whose first characters other than white space are "--".
bool isSkippedLine(std::string_view line) {
    while (!line.empty()) {
        if (line.starts_with("--")) return true;
        const auto [cp, len] = decodeUtf8(line);
        if (!isWhiteSpace(cp)) return false;
        line.remove_prefix(len);
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at position i of s.
std::size_t digitRun(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && isDigit(s[j])) ++j;
    return j - i;
}

// Reads "-"? digits ("." digits)? ([eE] [+-]? digits)? and nothing else: no "+" in front, no bare point, no
// trailing text, no hexadecimal or special values. A number too large for a double becomes an infinity of its
// sign, so that clamping takes it to the nearer bound; one too small becomes a zero.
bool readNumber(std::string_view s, double& value) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t intStart = i, intLen = digitRun(s, i);
    if (intLen == 0) return false;
    i += intLen;
    std::size_t fracStart = i, fracLen = 0;
    if (i < s.size() && s[i] == '.') {
        fracStart = i + 1;
        fracLen = digitRun(s, fracStart);
        if (fracLen == 0) return false;
        i = fracStart + fracLen;
    }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        const std::size_t expLen = digitRun(s, i);
        if (expLen == 0) return false;
        for (std::size_t k = i; k < i + expLen; ++k) exponent = std::min(exponent * 10 + (s[k] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
        i += expLen;
    }
    if (i != s.size()) return false;

    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars does not say which way it missed: the decimal exponent of the first significant digit does.
        long long lead = 0;
        bool found = false;
        for (std::size_t k = intStart; k < intStart + intLen && !found; ++k)
            if (s[k] != '0') { lead = static_cast<long long>(intStart + intLen - k) - 1; found = true; }
        for (std::size_t k = fracStart; k < fracStart + fracLen && !found; ++k)
            if (s[k] != '0') { lead = -static_cast<long long>(k - fracStart) - 1; found = true; }
        const double magnitude = found && lead + exponent >= 0 ? HUGE_VAL : 0.0;
        value = s[0] == '-' ? -magnitude : magnitude;
        return true;
    }
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Text from a file or the command line made fit for a log line: printable ASCII kept, every other byte (control
// characters above all, which could forge or garble log lines) replaced.
std::string printableText(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (const auto u = static_cast<unsigned char>(c); u < 0x20 || u >= 0x7F) c = '?';
    return r;
}

// A name or value text for a log line: printable, quoted, long texts cut.
std::string shownText(std::string_view s) {
    constexpr std::size_t maxShown = 40;
    std::string r = "\"";
    r += printableText(s.substr(0, maxShown));
    r += s.size() > maxShown ? "...\"" : "\"";
    return r;
}

void warn(std::vector<ParamLogLine>& log, std::string text) { log.push_back({"Warn", std::move(text)}); }

// The warnings for the lines of one file: the first maxShownLines in full, the rest only counted, so that a file
// of bad lines neither floods the log nor fills memory.
class LineWarnings {
public:
    LineWarnings(std::vector<ParamLogLine>& log, std::string_view fileName)
        : log_(log), fileName_(printableText(fileName)) {}

    // why is called only for a warning that is written.
    template <class Why> void add(std::size_t lineNo, Why&& why) {
        if (shown_ == maxShownLines) {
            ++more_;
            return;
        }
        ++shown_;
        warn(log_, "Parameter file " + fileName_ + ", line " + std::to_string(lineNo) + ": " + why() +
                       "; line skipped");
    }

    void finish() {
        if (more_ > 0)
            warn(log_, "Parameter file " + fileName_ + ": " + std::to_string(more_) + " more bad line" +
                           (more_ == 1 ? "" : "s") + " skipped");
    }

private:
    static constexpr std::size_t maxShownLines = 20;
    std::vector<ParamLogLine>& log_;
    std::string fileName_;
    std::size_t shown_ = 0;
    std::size_t more_ = 0;
};

// The file's text when it is a regular file of at most maxParamFileSize bytes. A missing file (or a directory,
// or a name that cannot be tested) is reported only when it was named explicitly.
std::optional<std::string> readParamFile(const std::string& name, bool named, std::vector<ParamLogLine>& log) {
    const std::string shownName = printableText(name);
    const std::string defaultsUsed = "; default evaluation parameters used";
    std::error_code ec;
    const fs::file_status st = fs::status(name, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) {
        if (named) {
            std::string why;
            if (fs::is_directory(st)) why = "is a directory";
            else if (!ec || ec == std::errc::no_such_file_or_directory) why = "does not exist";
            else why = "cannot be accessed (" + ec.message() + ")";
            warn(log, "Parameter file " + shownName + " " + why + defaultsUsed);
        }
        return std::nullopt;
    }
    if (!fs::is_regular_file(st)) {
        warn(log, "Parameter file " + shownName + " is not a regular file" + defaultsUsed);
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(name, ec);
    if (!ec && size > maxParamFileSize) {
        warn(log, "Parameter file " + shownName + " is larger than 1 MiB" + defaultsUsed);
        return std::nullopt;
    }
    std::ifstream in(name, std::ios::binary);
    std::string text;
    // Read in chunks up to the limit: the file may have grown since its size was taken.
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxParamFileSize) {
            warn(log, "Parameter file " + shownName + " is larger than 1 MiB" + defaultsUsed);
            return std::nullopt;
        }
    }
    if (!in.eof()) {
        warn(log, "Parameter file " + shownName + " could not be read" + defaultsUsed);
        return std::nullopt;
    }
    return text;
}

} // namespace

std::vector<std::pair<std::string, double>> readEvalParams(std::string_view text, std::string_view fileName,
                                                           std::vector<ParamLogLine>& log) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::pair<std::string, double>> entries;
    LineWarnings warnings(log, fileName);
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        ++lineNo;
        if (isSkippedLine(line)) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            warnings.add(lineNo, [] { return std::string("no \"=\""); });
            continue;
        }
        std::string name = removeWhiteSpace(line.substr(0, eq));
        const int index = evalParamIndex(name);
        if (index < 0) {
            warnings.add(lineNo, [&] { return "unknown parameter name " + shownText(name); });
            continue;
        }
        const std::string valueText = removeWhiteSpace(line.substr(eq + 1));
        double value = 0;
        if (!readNumber(valueText, value)) {
            warnings.add(lineNo,
                         [&] { return "value " + shownText(valueText) + " of " + name + " is not a number"; });
            continue;
        }
        const EvalParam& p = evalParams[index];
        entries.emplace_back(std::move(name), clampToRange(p.minValue, p.maxValue, value));
    }
    warnings.finish();
    return entries;
}

LoadedEvalParams loadEvalParams(const Config& config, std::string_view version,
                                const std::optional<std::string>& fileName) {
    LoadedEvalParams r{"", defaultEvalState(), {}};
    std::string name;
    if (fileName) {
        name = *fileName;
    } else {
        const std::optional<std::string> configured = config.getStrParam(std::string(paramFileKey));
        if (!configured) return r;
        name = *configured + "-" + std::string(version) + std::string(paramFileSuffix);
    }
    const std::optional<std::string> text = readParamFile(name, fileName.has_value(), r.log);
    if (!text) return r;
    r.state = makeEvalState(readEvalParams(*text, name, r.log));
    // Only a file named on the command line is shown back; the configured one stays anonymous.
    if (fileName) r.fileName = name;
    return r;
}
