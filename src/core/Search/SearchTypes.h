#pragma once
// The search's records and the context interface: messages, the context table CtxMon, the move
// outcome, the search request, the per-call state PVState, the node state NSt, killers and the
// root's principal-variation list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Hash/TransTab.h"
#include "Search/Path.h"
#include "Struct/Scores.h"
#include "Struct/Struct.h"

// What the search reports through its context.
struct SearchMsg {
    enum Kind : uint8_t { LogMes, BestMv, CurrMv, InfoStr };
    Kind kind = LogMes;
    std::string text;        // LogMes, InfoStr
    int32_t score = 0;       // BestMv
    int32_t depth = 0;       // BestMv
    int64_t nodes = 0;       // BestMv
    std::vector<Move> line;  // BestMv, first move first
    Move move{0};            // CurrMv
    int32_t number = 0;      // CurrMv

    static SearchMsg logMes(std::string text);
    static SearchMsg bestMv(int32_t score, int32_t depth, int64_t nodes, std::vector<Move> line);
    static SearchMsg currMv(Move move, int32_t number);
    static SearchMsg infoStr(std::string text);
};

// The search's surroundings: where its messages go, the clock it reads, a stop request it polls
// and the seedable generator of the random choice among equal root moves.
class CtxMon {
public:
    virtual ~CtxMon() = default;
    // Delivers one message; never fails and never waits for the message to be written.
    virtual void ctxReport(const SearchMsg& msg) = 0;
    // The clock in milliseconds on which stop times are given (wraps as a signed 32-bit number).
    virtual int32_t ctxElapsed() = 0;
    // True once the search is asked to stop (an engine "stop"); polled with the clock and also
    // where the clock is not polled (depth 1, no stop time).
    virtual bool ctxStopRequested() { return false; }

    // Seeds the generator of ctxRandomBelow. Tests only.
    void ctxSeedRandom(uint64_t seed) { randomState_ = seed; }
    // An integer drawn uniformly from 0 .. n-1 (n >= 1); advances the generator.
    uint32_t ctxRandomBelow(uint32_t n);

private:
    uint64_t randomState_ = 0x2545F4914F6CDD1DULL;
};

// Verdict of playMove: Exten n (search on, n plies of extension) or Final n (value fixed for the
// side to move in the new position).
struct MoveOutcome {
    enum Kind : uint8_t { Exten, Final };
    Kind kind;
    int32_t value;
    static constexpr MoveOutcome exten(int32_t n) { return {Exten, n}; }
    static constexpr MoveOutcome final(int32_t n) { return {Final, n}; }
    constexpr bool operator==(const MoveOutcome&) const = default;
};

// A transposition-table entry as the search reads it; depth <= 0 means none.
struct TTEntry {
    int32_t depth;
    TTEntryType type;
    int32_t score;
    Move move;
    int32_t nodes;
    constexpr bool operator==(const TTEntry&) const = default;
};
// The answer of a probe that finds nothing.
inline constexpr TTEntry noTTEntry{-1, TTUpper, 0, Move{0}, 0};

// The request of one iteration of the search.
struct ABC {
    int32_t maxdepth = 1;
    std::vector<Move> lastpv;
    std::optional<int32_t> lastscore;
    std::vector<Move> rootmvs;
    int32_t window = engineAspirationWindow;
    bool best = false;
    int32_t stoptime = 0;  // 0: no time limit
};

// A root candidate of pickAmongBest: a score and its line.
struct RootCandidate {
    int32_t score = 0;
    std::vector<Move> line;
    bool exact = true;  // false: the line failed low and its score is only the bound it failed against
    bool operator==(const RootCandidate&) const = default;
};

// A read-only view of a move list (the previous principal variation below a node).
struct MoveSpan {
    const Move* data = nullptr;
    int size = 0;
    bool empty() const { return size == 0; }
    Move front() const { return data[0]; }
    MoveSpan rest() const { return size == 0 ? MoveSpan{} : MoveSpan{data + 1, size - 1}; }
    const Move* begin() const { return data; }
    const Move* end() const { return data + size; }
};
inline MoveSpan moveSpanOf(const std::vector<Move>& v) { return {v.data(), static_cast<int>(v.size())}; }

// Room for the moves of one node: a generator's whole pair list, and on top of it the two castlings,
// two killers and the move of a handed-down line (with 16 men a side, which the FEN reader does not
// exceed, a node has at most 15 * 27 + 8 + 2 = 415 moves, far below).
inline constexpr int maxNodeMoves = maxPairs + 8;

// A fixed-capacity move list kept on the stack; no allocation.
struct MoveList {
    int count = 0;
    std::array<Move, maxNodeMoves> moves;
    void push(Move m) { moves[count++] = m; }
    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    int size() const { return count; }
    Move operator[](int i) const { return moves[i]; }
    Move* begin() { return moves.data(); }
    Move* end() { return moves.data() + count; }
    const Move* begin() const { return moves.data(); }
    const Move* end() const { return moves.data() + count; }
};

enum NodeType : uint8_t { PVNode, CutNode, AllNode };

// Up to two killer moves, newest first; the scores are stored and never read.
struct Killer {
    uint8_t count = 0;  // 0 NoKiller, 1 OneKiller, 2 TwoKillers
    Move move1{0};
    int32_t score1 = 0;
    Move move2{0};
    int32_t score2 = 0;
    bool operator==(const Killer&) const = default;
};
inline constexpr Killer noKiller{};
// Records m as the newest killer unless it is held already (whole-word compare); the oldest of
// two is dropped.
Killer pushKiller(Move m, int32_t score, const Killer& k);

// Request data fixed for one search call.
struct PVReadOnly {
    bool albest = false;  // play the best root line, never a random near-equal one
    bool timeli = false;  // the call has a stop time (set again once it has passed)
    int32_t abmili = 0;   // the stop time on the engine's millisecond clock
};

// Counters of one search call.
struct SStats {
    int64_t sNodes = 0;    // moves made, null moves and quiescence moves included
    int64_t sNodesQS = 0;  // moves made by the quiescence search
    int64_t sRetr = 0;     // transposition-table probes
    int64_t sRSuc = 0;     // probes that found an entry
};

// The alpha-beta search's own state of one search call.
struct PVState {
    PVReadOnly ronly;
    int32_t draft = 0;    // depth of the iteration
    int32_t absdp = 0;    // ply of the current node
    int32_t usedext = 0;  // extension plies used on the current line
    bool abort = false;   // given up: time up or stop requested
    bool short_ = false;  // a short-path line has been sent in this call
    SStats stats;
};
// The state a search call starts from: albest = best, timeli = (stoptime != 0), abmili = stoptime.
PVState newPVState(bool best, int32_t stoptime);

// An entry of the root's principal-variation list.
struct Pvsl {
    Path pvPath;
    int64_t pvNodes = 0;
    bool pvGood = false;
    bool pvExact = true;  // false: the line failed low, its score is a bound
};
// The first move of the entry's line; fatal error when the line has none.
Move pvslMove(const Pvsl& e);
// Inserts the entry (line, nodes, good, exact) where it belongs: with k = 1 before the first entry
// it scores at least as much as; mate scores before others; then more nodes first, then higher score.
void pvslInsert(int k, const Path& line, int64_t nodes, bool good, std::vector<Pvsl>& list, bool exact = true);
// Elements of the list counted on from n, counting stopped at 3.
int countUpToThree(int n, int listLength);

// The state of one node's move loop.
struct NSt {
    NodeType ownnt = PVNode;  // the node's type, which turns to cut or all once a move beats alpha
    bool forpv = true;        // still on the node's first line: its child is searched with the full window
    Path cursc;               // the best line so far; its score is the node's alpha
    int32_t movno = 1;        // number of the move in the loop, for reductions and "currmovenumber"
    std::vector<Pvsl> pvsl;   // the root's lines of every move, best first (used at the root only)
    Killer killer;            // replies that refuted earlier moves, handed to the next moves' children
    MoveSpan pvcont;          // the rest of the previous principal variation, for the node's first child
};

// The node's own type once a move has become its best line: a PV or cut node goes on as a cut node,
// an all node stays one.
constexpr NodeType ownTypeAfterBest(NodeType t) { return t == AllNode ? AllNode : CutNode; }

// A move's line became the node's best: its score is the new alpha, and the node leaves its first
// line (later moves get null-window searches and no part of the previous principal variation).
inline void takeAsBest(NSt& n, Path&& line) {
    n.ownnt = ownTypeAfterBest(n.ownnt);
    n.forpv = false;
    n.cursc = std::move(line);
    n.pvcont = MoveSpan{};
    ++n.movno;
}

// What a child node reads of its parent's move-loop state.
struct ParentState {
    NodeType ownnt = PVNode;
    bool forpv = true;
    Killer killer;
};
// The child's view of n; with setForpv the view of "n with forpv True".
inline ParentState parentState(const NSt& n, bool setForpv = false) {
    return ParentState{n.ownnt, setForpv || n.forpv, n.killer};
}

// Restores the position stack of a node to its depth at construction when the scope is left.
template <class N>
class StackRestorer {
public:
    explicit StackRestorer(N& node) : node_(node), depth_(node.stackDepth()) {}
    ~StackRestorer() { node_.restoreStack(depth_); }
    StackRestorer(const StackRestorer&) = delete;
    StackRestorer& operator=(const StackRestorer&) = delete;

private:
    N& node_;
    std::size_t depth_;
};
