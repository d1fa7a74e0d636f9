/*
 * Renders Stats records as text. showsPrec wraps a record in parentheses at precedence 11 and
 * above, and showList joins records, each shown at precedence 0, with commas inside brackets.
 */
#include "Search/Status.h"
#include "Search/StatusExtras.h"

std::string showsPrec(int prec, const Stats& s, const std::string& tail) {
    const std::string body =
        "Stats {nodes = " + std::to_string(s.nodes) + ", maxmvs = " + std::to_string(s.maxmvs) + "}";
    return prec >= 11 ? "(" + body + ")" + tail : body + tail;
}

std::string show(const Stats& s) { return showsPrec(0, s, ""); }

std::string showList(std::span<const Stats> xs, const std::string& tail) {
    std::string r = "[";
    for (size_t i = 0; i < xs.size(); ++i) {
        if (i > 0) r += ',';
        r += showsPrec(0, xs[i], "");
    }
    return r + "]" + tail;
}
