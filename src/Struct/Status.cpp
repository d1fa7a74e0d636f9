/*
 * Rounds real values into 32-bit weights, makes empty history tables, and writes Stats records as
 * text, in parentheses when the caller's precedence is 11 or more.
 */
#include "Struct/Status.h"

#include <cmath>
#include <limits>

int32_t roundWeight(double v) {
    if (std::isnan(v)) return 0;
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless someone changed it.
    const double r = std::nearbyint(v);
    // Values beyond the int32 range saturate at the nearest bound; for example, 1e12 gives
    // 2147483647.
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

std::shared_ptr<HistoryTable> newHistory() { return std::make_shared<HistoryTable>(); }

std::string showsPrec(int prec, const Stats& s, const std::string& tail) {
    const std::string body =
        "Stats {nodes = " + std::to_string(s.nodes) + ", maxmvs = " + std::to_string(s.maxmvs) + "}";
    return prec >= 11 ? "(" + body + ")" + tail : body + tail;
}

std::string show(const Stats& s) { return showsPrec(0, s, ""); }

std::string showList(std::span<const Stats> xs, const std::string& tail) {
    std::string r = "[";
    for (size_t i = 0; i < xs.size(); ++i) {
        // Elements are separated by a comma with no blank, and each is shown at precedence 0, so
        // none is parenthesised.
        if (i > 0) r += ',';
        r += showsPrec(0, xs[i], "");
    }
    return r + "]" + tail;
}
