/*
 * Builds the search's messages, draws the random choice among root moves, keeps killer pairs,
 * starts the state of a search call and keeps the root's principal-variation list in order.
 * pvslInsert places each new line with goesBefore, and pvslMove reads the first move of a stored
 * line.
 */
#include "Search/SearchTypes.h"

#include <utility>

SearchMsg SearchMsg::logMes(std::string text) {
    SearchMsg m;
    m.kind = LogMes;
    m.text = std::move(text);
    return m;
}

SearchMsg SearchMsg::bestMv(int32_t score, int32_t depth, int64_t nodes, std::vector<Move> line) {
    SearchMsg m;
    m.kind = BestMv;
    m.score = score;
    m.depth = depth;
    m.nodes = nodes;
    m.line = std::move(line);
    return m;
}

SearchMsg SearchMsg::currMv(Move move, int32_t number) {
    SearchMsg m;
    m.kind = CurrMv;
    m.move = move;
    m.number = number;
    return m;
}

SearchMsg SearchMsg::infoStr(std::string text) {
    SearchMsg m;
    m.kind = InfoStr;
    m.text = std::move(text);
    return m;
}

uint32_t CtxMon::ctxRandomBelow(uint32_t n) {
    // n of 0 or 1 returns 0 without advancing the generator. For n = 3, UINT64_MAX is a multiple
    // of 3, so limit is UINT64_MAX and only that one draw is redrawn.
    if (n <= 1) return 0;
    // SplitMix64 steps; draws above the largest multiple of n are redrawn so every value is equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    for (;;) {
        randomState_ += 0x9E3779B97F4A7C15ULL;
        uint64_t z = randomState_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        if (z < limit) return static_cast<uint32_t>(z % n);
    }
}


// A move already held returns k unchanged, so its stored score is not updated. With two killers
// and a new move, the result is {2, m, score, move1, score1}, and the old move2 is dropped.
Killer pushKiller(Move m, int32_t score, const Killer& k) {
    switch (k.count) {
    case 0:
        return Killer{1, m, score, Move{0}, 0};
    case 1:
        if (m == k.move1) return k;
        return Killer{2, m, score, k.move1, k.score1};
    default:
        if (m == k.move1 || m == k.move2) return k;
        return Killer{2, m, score, k.move1, k.score1};
    }
}

PVState newPVState(bool best, int32_t stoptime) {
    PVState st;
    st.ronly = PVReadOnly{best, stoptime != 0, stoptime};
    return st;
}

Move pvslMove(const Pvsl& e) {
    if (e.pvPath.pathMoves.empty()) fatalError("pvslMove: line without moves");
    return e.pvPath.pathMoves.front();
}

namespace {
// Whether the new entry goes before the head of the rest of the list.
bool goesBefore(int k, int32_t score, int64_t nodes, const Pvsl& head) {
    // The new entry goes first if it has more nodes, even with a lower score. For example, with k
    // = 2, score 50 over 1000 nodes goes before score 80 over 900 nodes, unless exactly one of
    // them is a mate score.
    const int32_t headScore = head.pvPath.pathScore;
    if (k == 1 && score >= headScore) return true;
    const bool newMate = isMateScore(score);
    const bool headMate = isMateScore(headScore);
    if (newMate && !headMate) return true;
    if (!newMate && headMate) return false;
    if (newMate && headMate && score > headScore) return true;
    if (nodes > head.pvNodes) return true;
    if (nodes < head.pvNodes) return false;
    return score > headScore;
}
}  // namespace

void pvslInsert(int k, const Path& line, int64_t nodes, bool good, std::vector<Pvsl>& list, bool exact) {
    std::size_t i = 0;
    while (i < list.size() && !goesBefore(k, line.pathScore, nodes, list[i])) ++i;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), Pvsl{line, nodes, good, exact});
}

// For n from 0 to 3, this returns the smaller of n + listLength and 3: n = 1 with 5 entries gives
// 3, and n = 0 with 2 entries gives 2.
int countUpToThree(int n, int listLength) {
    while (n != 3) {
        if (listLength == 0) return n;
        ++n;
        --listLength;
    }
    return 3;
}
