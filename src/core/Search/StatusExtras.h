#pragma once
// The text forms of the node statistics. Apart from Search/Status.h because nothing in the programs
// writes them, only the tests do; defined in Status.cpp.

#include <span>
#include <string>

#include "Search/Status.h"

// Text form "Stats {nodes = 12, maxmvs = 0}", enclosed in parentheses at precedence 11 and above.
std::string showsPrec(int prec, const Stats& s, const std::string& tail);
std::string show(const Stats& s);
std::string showList(std::span<const Stats> xs, const std::string& tail);
