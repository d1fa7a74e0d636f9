#pragma once
// A scripted game tree behind the search's node interface, shared by the search tests: every tree
// node has a static score, two move lists and quiescence moves, children and move outcomes; a
// child's score is from the point of view of the side to move there. The node records what the
// search asked of it, so tests can check the order of the search as well as its result.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Search/SearchTypes.h"
#include "Struct/Struct.h"

#include "TestSupport.h"

struct TreeNode {
    int32_t score = 0;
    bool inCheck = false;
    std::vector<Move> first, second, qs;
    std::map<uint32_t, int> child;
    std::map<uint32_t, MoveOutcome> outcome;  // moves without an entry give Exten 0
    int nullChild = -1;                       // the tree node after a null move (-1: this one again)
};

class ScriptNode {
public:
    std::vector<TreeNode> t{1};
    std::vector<int> stack{0};
    // Every question asked: "moves i d.. p.. [see]", "qs i", "playable m", "line move m", "play m", "reward m p..", "null".
    std::vector<std::string> trace;
    std::vector<std::string> plays;  // the moves made, in order
    std::vector<SearchMsg> msgs;
    std::map<uint32_t, std::string> names;
    int32_t nodes = 0;
    int32_t clock = 0;
    int stopAfterPlays = -1;  // stop requested once this many moves were made (-1: never)
    int clockReads = 0;

    int add(int32_t score) {
        t.emplace_back();
        t.back().score = score;
        return static_cast<int>(t.size()) - 1;
    }
    // Move named name (a move word with a destination of its own) from parent to child, at the end
    // of the parent's first move list or, with inSecond, of its second.
    Move edge(int parent, const char* name, int child, bool inSecond = false) {
        const Move m = mv(name);
        names[m.w] = name;
        at(parent).child[m.w] = child;
        (inSecond ? at(parent).second : at(parent).first).push_back(m);
        return m;
    }
    TreeNode& at(int i) { return t[static_cast<std::size_t>(i)]; }
    TreeNode& cur() { return at(stack.back()); }
    std::string name(Move m) const {
        const auto it = names.find(m.w);
        return it != names.end() ? it->second : std::to_string(m.w);
    }
    // How many text messages (info strings and log lines) begin with prefix.
    int countText(const std::string& prefix) const {
        int n = 0;
        for (const SearchMsg& m : msgs)
            if ((m.kind == SearchMsg::InfoStr || m.kind == SearchMsg::LogMes) && m.text.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    int32_t nodeScore() { return cur().score; }
    void orderedMoves(int depth, int ply, bool forceSee, MoveList& first, MoveList& second) {
        trace.push_back("moves " + std::to_string(stack.back()) + " d" + std::to_string(depth) + " p" +
                        std::to_string(ply) + (forceSee ? " see" : ""));
        first.clear();
        second.clear();
        for (Move m : cur().first) first.push(m);
        for (Move m : cur().second) second.push(m);
    }
    void qsMoves(MoveList& out) {
        trace.push_back("qs " + std::to_string(stack.back()));
        out.clear();
        for (Move m : cur().qs) out.push(m);
    }
    bool isPlayableMove(Move m) {
        trace.push_back("playable " + name(m));
        return cur().child.count(m.w) != 0;
    }
    bool isPlayableLineMove(Move m) {
        trace.push_back("line move " + name(m));
        return cur().child.count(m.w) != 0;
    }
    bool killerFits(Move m1, Move m2) { return moveTo(m1) != moveTo(m2); }
    bool sideToMoveInCheck() { return cur().inCheck; }
    MoveOutcome playMove(Move m, bool) {
        trace.push_back("play " + name(m));
        plays.push_back(name(m));
        const int c = cur().child.at(m.w);
        const auto it = cur().outcome.find(m.w);
        const MoveOutcome out = it == cur().outcome.end() ? MoveOutcome::exten(0) : it->second;
        stack.push_back(c);
        ++nodes;
        return out;
    }
    void takeBack() { stack.pop_back(); }
    void rewardMove(bool, int, int ply, Move m) { trace.push_back("reward " + name(m) + " p" + std::to_string(ply)); }
    void doNullMove() {
        trace.push_back("null");
        const int n = cur().nullChild;
        stack.push_back(n >= 0 ? n : stack.back());
    }
    TTEntry readTTEntry() { return noTTEntry; }
    void writeTTEntry(int32_t, TTEntryType, int32_t, Move, int32_t) {}
    int32_t nodeCount() { return nodes; }
    void reportMsg(const SearchMsg& m) { msgs.push_back(m); }
    bool timeIsUp(int32_t limit) {
        ++clockReads;
        return limit < clock;
    }
    bool stopRequested() { return stopAfterPlays >= 0 && static_cast<int>(plays.size()) >= stopAfterPlays; }
    RootCandidate pickAmongBest(bool, std::span<const RootCandidate> c) { return c.front(); }
    std::size_t stackDepth() const { return stack.size(); }
    void restoreStack(std::size_t n) { stack.resize(n); }
};
