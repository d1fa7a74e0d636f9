// Brevitest: searches the built-in test positions, or one position given on the command line, to a
// fixed depth and reports the engine's move, the node counts and the totals of time, nodes and
// nodes per second.

#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Config/Config.h"
#include "Eval/Eval.h"
#include "Hash/TransTab.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Moves/Moves.h"
#include "Search/GameNode.h"
#include "Search/History.h"
#include "Search/Root.h"
#include "Search/SearchTypes.h"
#include "Search/Status.h"
#include "Struct/Scores.h"
#include "Struct/Struct.h"
#include "Report.h"
#include "StsTable.h"

namespace {

constexpr const char* programName = "Brevitest";
constexpr int32_t defaultDepth = 6;

// The runner's surroundings for the search: every message is dropped unread and the clock always
// reads 0, so no depth is ever given up.
class RunnerCtxMon final : public CtxMon {
public:
    void ctxReport(const SearchMsg&) override {}
    int32_t ctxElapsed() override { return 0; }
};

RunnerCtxMon& runnerCtxMon() {
    static RunnerCtxMon mon;
    return mon;
}

// A failure that ends the run: its message goes to standard error after the program's name.
struct RunnerFailure {
    std::string message;
};

// The tables one run shares among its positions: the transposition table and the history table,
// which keeps what one position's search taught it for the next.
struct RunTables {
    Cache cache;
    std::shared_ptr<HistoryTable> history;
};

RunTables makeRunTables() { return RunTables{newCache(defaultMConfig()), historyNew()}; }

// The position of a FEN text with its derived maps; the reader's message when it has none.
MyPos readPosition(std::string_view fen) {
    FenResult r = fenToPosition(fen);
    if (!r.ok()) throw RunnerFailure{r.error};
    refreshPosition(r.pos);
    return r.pos;
}

MyState freshState(const MyPos& pos, const RunTables& t) {
    MyState s;
    s.posStack.push_back(pos);
    s.ttable = t.cache;
    s.history = t.history;
    s.mstats = Stats{0, 0};
    s.evalState = defaultEvalState();
    return s;
}

// Searches depth first to last (at least first), each depth from the line, score and root-move
// order of the one before, writes " -> bm " and the move and ", ns " and the node count (or
// " -> bm empty PV (" count " nodes)") and returns the count: every node of every depth on top of
// the count the state started with.
int64_t searchToDepth(int32_t first, int32_t last, MyState& s, std::optional<int32_t> score, std::vector<Move> pv,
                      std::vector<Move> rootMoves, std::ostream& out) {
    GameNode node(s, runnerCtxMon());
    // The state's counter is 32 bits wide; summing each depth's share keeps the count exact.
    int64_t nodes = s.mstats.nodes;
    for (int32_t d = first;; ++d) {
        ABC abc;
        abc.maxdepth = d;
        abc.lastpv = std::move(pv);
        abc.lastscore = score;
        abc.rootmvs = std::move(rootMoves);
        abc.window = runnerAspirationWindow;
        abc.best = true;
        abc.stoptime = 0;
        const uint32_t before = static_cast<uint32_t>(s.mstats.nodes);
        SearchResult r = alphaBeta(node, abc);
        nodes += static_cast<uint32_t>(static_cast<uint32_t>(s.mstats.nodes) - before);
        score = r.score;
        pv = std::move(r.pv);
        rootMoves = std::move(r.rootMoves);
        if (d >= last) break;
    }
    if (!pv.empty())
        out << " -> bm " << showMove(pv.front()) << ", ns " << nodes;
    else
        out << " -> bm empty PV (" << nodes << " nodes)";
    return nodes;
}

// The board and side-to-move fields of a FEN text, joined by one blank (fewer when it has fewer).
std::string firstTwoFields(std::string_view fen) {
    std::istringstream in{std::string(fen)};
    std::string board, side;
    in >> board >> side;
    return side.empty() ? board : board + " " + side;
}

int64_t analysePosition(const StsRecord& rec, int32_t depth, const RunTables& t, std::ostream& out) {
    out << firstTwoFields(rec.fen);
    MyState s = freshState(readPosition(rec.fen), t);
    const int64_t nodes = searchToDepth(1, depth, s, std::nullopt, {}, {}, out);
    out << " (" << rec.bm << ")\n";
    return nodes;
}

void writeTotals(double seconds, std::optional<int64_t> nodesLine, int64_t nodes, std::ostream& out) {
    out << "Total time (secs): " << secondsText(seconds) << "\n";
    if (nodesLine) out << "Total nodes      : " << *nodesLine << "\n";
    out << "Total nps        : " << rateText(nodes, seconds) << "\n";
}

void analyseSuite(int32_t depth, std::ostream& out) {
    out << "Analyse depth " << depth << " for all selections of STS\n";
    const RunTables t = makeRunTables();
    const ClockReading start = readClock();
    int64_t total = 0;
    for (const StsRecord& rec : stsPositions) total += analysePosition(rec, depth, t, out);
    const ClockReading end = readClock();
    writeTotals(elapsedSeconds(start, end), total, total, out);
}

void analyseFen(int32_t depth, const std::string& fen, std::ostream& out) {
    // An unreadable FEN ends the run before anything is written.
    const MyPos pos = readPosition(fen);
    out << "Analyse depth " << depth << " fen " << fen << "\n";
    const RunTables t = makeRunTables();
    const ClockReading start = readClock();
    MyState s = freshState(pos, t);
    const int64_t nodes = searchToDepth(1, depth, s, std::nullopt, {}, {}, out);
    const ClockReading end = readClock();
    out << "\n";
    writeTotals(elapsedSeconds(start, end), std::nullopt, nodes, out);
}

int32_t depthArgument(const std::string& text) {
    const std::optional<int32_t> d = readDepth(text);
    if (!d)
        throw RunnerFailure{"cannot read the depth \"" + text +
                            "\": expected a whole decimal number from -2147483648 to 2147483647"};
    return *d;
}

void mainDispatch(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty()) return analyseSuite(defaultDepth, out);
    const int32_t depth = depthArgument(args[0]);
    if (args.size() == 1) return analyseSuite(depth, out);
    std::string fen = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) fen += " " + args[i];
    analyseFen(depth, fen, out);
}

int fail(const std::string& message) {
    std::cout.flush();
    std::cerr << programName << ": " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    initTables();
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        mainDispatch(args, std::cout);
    } catch (const RunnerFailure& f) {
        return fail(f.message);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}
