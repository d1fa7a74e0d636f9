#pragma once
// Helpers the module tests share: positions and search states from FEN text, square and move names,
// search contexts that stay quiet, and a seedable generator whose output is fixed on every platform.
// Only core headers: the core modules' tests link the core library alone (the engine's helpers are in
// EngineTestSupport.h).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Eval/Eval.h"
#include "Moves/BitBoards.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Search/History.h"
#include "Search/SearchTypes.h"
#include "Search/Status.h"
#include "Struct/Struct.h"

inline constexpr const char* startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Square number of algebraic text such as "c4" (a1 = 0, h8 = 63); the text is trusted.
constexpr int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Algebraic text of square s, "a1" .. "h8".
inline std::string squareName(int s) { return {static_cast<char>('a' + s % 8), static_cast<char>('1' + s / 8)}; }

// Board of the named squares.
inline uint64_t squares(std::initializer_list<const char*> names) {
    uint64_t b = 0;
    for (const char* n : names) b |= bit(sq(n));
    return b;
}

// Board of the numbered squares.
inline uint64_t squares(std::initializer_list<int> ss) {
    uint64_t b = 0;
    for (int s : ss) b |= bit(s);
    return b;
}

// Plain from-to move of text such as "e2e4"; a promotion letter after it is not read.
inline Move mv(std::string_view text) {
    const Move m = makeMove(sq(text.data()), sq(text.data() + 2));
    return text.size() == 5 ? promoFromChar(text[4], m) : m;
}

// The refreshed position of a FEN text the test trusts (a bad text is a fault of the test).
inline MyPos positionOf(std::string_view fen) {
    initTables();
    MyPos p = fenToPositionOrFail(fen);
    refreshPosition(p);
    return p;
}

// A fresh search state at the position of fen: empty history, zero statistics, default evaluation.
inline MyState stateOf(const std::string& fen) {
    MyState s;
    s.posStack.push_back(positionOf(fen));
    s.history = historyNew();
    s.mstats = Stats{0, 0};
    s.evalState = defaultEvalState();
    return s;
}

// The message text of the EngineError f throws, or "no error".
template <class F>
std::string fatalErrorOf(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "no error";
}

// A context that drops every message and whose clock stands at 0.
struct SilentCtx : CtxMon {
    void ctxReport(const SearchMsg&) override {}
    int32_t ctxElapsed() override { return 0; }
};

// A context that keeps every message and shows the clock the test sets.
struct RecordingCtx : CtxMon {
    std::vector<SearchMsg> msgs;
    int32_t clock = 0;
    void ctxReport(const SearchMsg& m) override { msgs.push_back(m); }
    int32_t ctxElapsed() override { return clock; }
};

// Seedable generator with fully specified output, for reproducible random boards and keys.
struct SplitMix64 {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};
