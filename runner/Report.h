#pragma once
// The runner's report: its command-line depth, its clock readings and the texts of its totals.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// A wall-clock reading: whole seconds since the epoch and picoseconds within the second.
struct ClockReading {
    int64_t seconds = 0;
    int64_t picos = 0;
};

// The wall clock now.
inline ClockReading readClock() {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    int64_t s = ns / 1'000'000'000;
    int64_t rest = ns % 1'000'000'000;
    if (rest < 0) {
        rest += 1'000'000'000;
        --s;
    }
    return ClockReading{s, rest * 1000};
}

// Seconds from a to b: the whole-second difference plus the picosecond difference over 10^12,
// each difference taken exactly before it becomes a double.
inline double elapsedSeconds(ClockReading a, ClockReading b) {
    constexpr double picosPerSecond = 1e12;
    return static_cast<double>(b.seconds - a.seconds) + static_cast<double>(b.picos - a.picos) / picosPerSecond;
}

// A depth argument: an optionally negative whole decimal number with blanks around it allowed;
// nothing when the text is anything else or lies outside the 32-bit range.
inline std::optional<int32_t> readDepth(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Seconds in the shortest decimal form that reads back as the same double: positional with at
// least one digit on each side of the point from 0.1 up to 10^7 (0.25, 3.0, 1234.5678), otherwise
// the digits with the point after the first and the exponent (5.0e-2, 1.0e7); zero is 0.0.
inline std::string secondsText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0) return "0.0";
    std::string out = v < 0 ? "-" : "";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits += c;
    int exp10 = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    // value = 0.d1d2...dn x 10^e
    const int e = exp10 + 1;
    const int n = static_cast<int>(digits.size());
    if (e >= 0 && e <= 7) {
        if (e == 0) return out + "0." + digits;
        std::string whole = digits.substr(0, static_cast<std::size_t>(std::min(e, n)));
        if (e > n) whole.append(static_cast<std::size_t>(e - n), '0');
        const std::string frac = n > e ? digits.substr(static_cast<std::size_t>(e)) : "0";
        return out + whole + "." + frac;
    }
    return out + digits.substr(0, 1) + "." + (n > 1 ? digits.substr(1) : "0") + "e" + std::to_string(e - 1);
}

// Nodes per second as a whole number (halves to the even neighbour), in as many digits as it
// needs. A measured time between 0 and one millisecond counts as one millisecond, so a run too
// short for the clock still gets a finite rate.
inline std::string rateText(int64_t nodes, double seconds) {
    constexpr double shortestTime = 0.001;
    const double divisor = (seconds >= 0 && seconds < shortestTime) ? shortestTime : seconds;
    const double rate = std::nearbyint(static_cast<double>(nodes) / divisor) + 0.0;  // no "-0"
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", rate);
    return buf;
}
