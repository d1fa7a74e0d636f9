#pragma once
// Definitions of the root search templates declared in Search/Root.h (included from there only).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Hash/TransTab.h"
#include "Search/Albeta.h"
#include "Search/Path.h"
#include "Search/Reductions.h"
#include "Search/SearchNode.h"
#include "Search/SearchTypes.h"
#include "Struct/IntegerOps.h"
#include "Struct/Scores.h"

namespace root_detail {

// Scores are 32-bit; negation and the window arithmetic wrap instead of overflowing.
using ::wrapAdd;
using ::wrapNeg;

// Values fixed for one root search.
struct RootFrame {
    const Path& beta;  // score beta, depth 0, no moves, origin "Beta"
    int32_t depth;
};

// The counters of the state before a root move, which its result handling restores or compares.
struct RootBefore {
    int32_t absdp;
    int32_t usedext;
    int64_t work;  // sNodes + sRSuc
};

// What the root loop learns beside its node state: the best line of a completed child search
// (offered when the iteration is given up later) and the moves that proved illegal.
struct RootProgress {
    std::vector<Move> partialPv;
    int32_t partialScore = 0;
    std::vector<Move> illegal;
    bool isIllegal(Move m) const { return std::find(illegal.begin(), illegal.end(), m) != illegal.end(); }
};

// The null-window lower bound of a later root move's probe: -a - nullWindowWidth with the best line's moves
// (none when its depth is negative) and its origin followed by " + ".
inline Path zeroWindowLine(const Path& cursc) {
    const bool keep = cursc.pathDepth >= 0;
    return Path{wrapAdd(wrapNeg(cursc.pathScore), -nullWindowWidth), keep ? cursc.pathDepth : 0,
                keep ? cursc.pathMoves : Seq{}, Orig::plus(cursc.pathOrig, Orig::label(""))};
}

// Folds the line of root move m (child: already in the root's view) into the root's node state;
// the move is taken back first. An illegal move keeps its place in the search (its -mateValue bounds
// the next moves' probes), but it is no line to play or to show: when every legal move is mated at
// once, it ties with them. True ends the root loop (a fail low of the first line, or a cut).
template <RootNode N>
bool rootMoveResult(N& node, PVState& st, NSt& n, Move m, bool legal, const RootBefore& before, const Path& child,
                    const RootFrame& f, RootProgress& prog) {
    node.takeBack();
    // Ply and extension counters belong to the root, not to the line just searched.
    st.absdp = before.absdp;
    st.usedext = before.usedext;
    const bool childAborted = st.abort;

    Path line{child.pathScore, child.pathDepth + 1, Seq::cons(m, child.pathMoves), child.pathOrig};
    if (n.ownnt == PVNode) shortPathCheck(node, st, PVNode, "cpl 1", f.depth, line);

    const int64_t moveNodes = st.stats.sNodes + st.stats.sRSuc - before.work;
    const int32_t score = line.pathScore;
    const int32_t bestScore = n.cursc.pathScore;
    const int32_t beta = f.beta.pathScore;
    // A line counts for the partial result only when its search ran to the end.
    auto offerPartial = [&](int32_t reported) {
        if (childAborted || !legal) return;
        prog.partialPv = line.pathMoves.toVector();
        prog.partialScore = reported;
    };

    if (f.depth == 1) {
        if (line.pathDepth >= 1) node.writeTTEntry(line.pathDepth, TTExact, score, m, static_cast<int32_t>(moveNodes));
        // Every line of the first depth is a candidate, but a move after the best one fails low on its
        // null window and brings back the best score as a bound: only a line that raised it is exact.
        pvslInsert(1, line, moveNodes, legal, n.pvsl, score > bestScore);
        if (score > bestScore) {
            offerPartial(mateDistanceAdjust(score, line.pathDepth));
            takeAsBest(n, std::move(line));
        } else {
            n.pvcont = MoveSpan{};
            ++n.movno;
        }
        return false;
    }

    if (score <= bestScore) {
        if (n.forpv) {
            // The first line does not reach alpha: the iteration fails low.
            n.cursc = std::move(line);
            return true;
        }
        // The reply that held this move down may refute the next root moves' children too.
        if (!child.pathMoves.empty()) {
            const Move reply = child.pathMoves.front();
            if (node.killerFits(m, reply)) n.killer = pushKiller(reply, wrapNeg(score), n.killer);
        }
        pvslInsert(f.depth, line, moveNodes, false, n.pvsl);
        n.forpv = false;
        n.pvcont = MoveSpan{};
        ++n.movno;
        return false;
    }

    if (score < beta) {
        const int32_t reported = mateDistanceAdjust(score, line.pathDepth);
        // A line cut off by the clock or a stop carries no score of its own and may end in the previous
        // iteration's moves: the interface must not see it as a new best line.
        if (!childAborted && legal)
            node.reportMsg(SearchMsg::bestMv(reported, st.draft, node.nodeCount(), line.pathMoves.toVector()));
        if (line.pathDepth >= 1) node.writeTTEntry(line.pathDepth, TTExact, score, m, static_cast<int32_t>(moveNodes));
        pvslInsert(f.depth, line, moveNodes, legal, n.pvsl);
        offerPartial(reported);
        takeAsBest(n, std::move(line));
        return false;
    }

    if (line.pathDepth >= 1) node.writeTTEntry(line.pathDepth, TTLower, score, m, static_cast<int32_t>(moveNodes));
    node.rewardMove(true, f.depth, st.absdp, m);
    pvslInsert(f.depth, line, moveNodes, legal, n.pvsl);
    if (score > beta) {
        line.pathScore = beta;
        line.pathOrig = Orig::combine(line.pathOrig, f.beta.pathOrig);
    }
    offerPartial(mateDistanceAdjust(line.pathScore, line.pathDepth));
    n.cursc = std::move(line);
    n.pvcont = MoveSpan{};
    return true;
}

// Searches the position after root move m (made, not final) and returns the child's line in the
// root's view: the first line of the iteration with the full window; every later move with a probe
// on the null window just above the best score, at a reduced depth when the move is quiet and late,
// and re-searches while it keeps scoring above the best line.
template <RootNode N>
Path rootChildSearch(N& node, PVState& st, const NSt& n, Move m, const Path& betaLine, int32_t d1, int32_t exten,
                     bool givesCheck, MoveSpan hint) {
    const int32_t a = n.cursc.pathScore;
    const Path upper = -n.cursc;
    const Path fullLower = -betaLine;
    if (n.forpv) {
        Path p = -pvInnerSearch(node, st, parentState(n), fullLower, upper, d1, hint, 2);
        shortPathCheck(node, st, PVNode, "cpl 11", d1, p);
        return p;
    }

    const int32_t d2 = rootReducedDepth(d1, n.movno, givesCheck, m, exten);
    const Path zeroWindow = zeroWindowLine(n.cursc);
    Path q = -pvInnerSearch(node, st, parentState(n), zeroWindow, upper, d2, hint, 2);
    if (st.abort || q.pathScore <= a) return q;

    if (d2 < d1) {
        Path q2 = -pvInnerSearch(node, st, parentState(n), zeroWindow, upper, d1, hint, 0);
        if (st.abort || q2.pathScore <= a) return q2;
    }
    return -pvInnerSearch(node, st, parentState(n, true), fullLower, upper, d1, hint, 0);
}

// One root move: the clock and stop check, the move, its extension and child search, and the
// folding of its line into the root's node state. True ends the root loop.
template <RootNode N>
bool rootMoveStep(N& node, PVState& st, NSt& n, Move m, const RootFrame& f, RootProgress& prog) {
    // A stop request is honoured before every root move, not only at the poll points.
    if (node.stopRequested() || clockRunOut(node, st)) return giveUpSearch(node, st);
    if (st.draft >= currMoveReportDepth) node.reportMsg(SearchMsg::currMv(m, n.movno));

    const RootBefore before{st.absdp, st.usedext, st.stats.sNodes + st.stats.sRSuc};
    const MoveOutcome out = node.playMove(m, false);
    ++st.absdp;
    ++st.stats.sNodes;
    if (out.kind == MoveOutcome::Final) {
        const bool legal = out.value != mateValue;
        if (!legal) prog.illegal.push_back(m);
        const Path final{wrapNeg(out.value), 0, Seq{}, Orig::label("Final")};
        return rootMoveResult(node, st, n, m, legal, before, final, f, prog);
    }

    const int32_t x = out.value;
    const int32_t e = st.usedext >= maxExtensionPlies ? 0 : x;
    st.usedext += e;
    const bool givesCheck = node.sideToMoveInCheck();
    const int32_t d1 = f.depth + e - 1;

    MoveSpan hint = n.pvcont;
    Move probed{0};
    if (hint.empty()) {
        if (const std::optional<Move> pm = ttProbe(node, st)) {
            probed = *pm;
            hint = MoveSpan{&probed, 1};
        }
    }
    const Path child = rootChildSearch(node, st, n, m, f.beta, d1, x, givesCheck, hint);
    return rootMoveResult(node, st, n, m, true, before, child, f, prog);
}

// b followed by the moves of order without b's first occurrence.
inline std::vector<Move> withFirst(Move b, const std::vector<Move>& order) {
    std::vector<Move> r;
    r.reserve(order.size() + 1);
    r.push_back(b);
    bool dropped = false;
    for (Move m : order) {
        if (!dropped && m == b) {
            dropped = true;
            continue;
        }
        r.push_back(m);
    }
    return r;
}

// The root moves in search order: lastpv's first move, then rootmvs without its first occurrence.
inline std::vector<Move> orderedRootMoves(const std::vector<Move>& lastpv, const std::vector<Move>& rootmvs) {
    return lastpv.empty() ? rootmvs : withFirst(lastpv.front(), rootmvs);
}


}  // namespace root_detail

inline int32_t rootReducedDepth(int32_t d1, int32_t movno, bool givesCheck, Move m, int32_t exten) {
    if (givesCheck || moveIsTactical(m) || exten > 0 || d1 < 2) return d1;
    return lateMoveDepth(reductionTableB, d1, movno);
}

template <RootNode N>
RootResult pvRootSearch(N& node, PVState& st, int32_t alpha, int32_t beta, int32_t depth,
                        const std::vector<Move>& lastpv, const std::vector<Move>& rootmvs, bool aspiration) {
    using namespace root_detail;
    st.draft = depth;

    std::vector<Move> l;
    if (rootmvs.empty()) {
        MoveList generated;
        nodeMoveList(node, st, moveSpanOf(lastpv), noKiller, depth, true, generated);
        l.assign(generated.begin(), generated.end());
    } else {
        l = orderedRootMoves(lastpv, rootmvs);
    }

    const Path betaLine{beta, 0, Seq{}, Orig::label("Beta")};
    NSt n;
    n.ownnt = PVNode;
    n.forpv = true;
    n.cursc = Path{alpha, 0, Seq{}, Orig::label("Alpha")};
    n.movno = 1;
    n.killer = noKiller;
    n.pvcont = moveSpanOf(lastpv).rest();

    const RootFrame frame{betaLine, depth};
    RootProgress prog;
    for (Move m : l)
        if (rootMoveStep(node, st, n, m, frame, prog)) break;

    node.reportMsg(SearchMsg::logMes("Search statistics after draft " + std::to_string(st.draft) + ":"));
    node.reportMsg(SearchMsg::logMes("Nodes: " + std::to_string(st.stats.sNodes) + ", in QS: " +
                                     std::to_string(st.stats.sNodesQS) + ", retrieve: " +
                                     std::to_string(st.stats.sRetr) + ", succes: " + std::to_string(st.stats.sRSuc)));

    RootResult r;
    if (st.abort) {
        r.score = alpha;
        r.rootMoves = std::move(l);
        r.partialPv = std::move(prog.partialPv);
        r.partialScore = prog.partialScore;
        return r;
    }
    // No root move, or every one proved illegal: the side to move has no move at all, which is a mate
    // only when it is in check (a stalemate scores 0, not as a loss).
    if (prog.illegal.size() == l.size()) {
        r.score = node.sideToMoveInCheck() ? -mateValue : 0;
        return r;
    }

    node.reportMsg(
        SearchMsg::infoStr("pvRootSearch: cursc = " + pathText(n.cursc) + ", a = " + std::to_string(alpha)));
    const int32_t v = n.cursc.pathScore;
    if (v <= alpha) {
        if (!aspiration) node.reportMsg(SearchMsg::infoStr("Failed low at root!"));
        r.score = alpha;
        r.rootMoves = std::move(l);
        return r;
    }

    RootCandidate chosen;
    std::vector<Move> order;
    // An illegal move scores -mateValue, which no beta of a window about a real score lies below.
    if (v >= beta) {
        chosen = RootCandidate{v, n.cursc.pathMoves.toVector()};
        order = std::move(l);
    } else {
        std::vector<RootCandidate> candidates;
        order.reserve(n.pvsl.size());
        for (const Pvsl& e : n.pvsl) {
            order.push_back(pvslMove(e));
            if (e.pvGood)
                candidates.push_back(RootCandidate{mateDistanceAdjust(e.pvPath.pathScore, e.pvPath.pathDepth),
                                                   e.pvPath.pathMoves.toVector(), e.pvExact});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const RootCandidate& x, const RootCandidate& y) { return x.score > y.score; });
        if (!candidates.empty()) {
            chosen = node.pickAmongBest(st.ronly.albest, std::span<const RootCandidate>(candidates));
        } else {
            // The best line was an illegal move and the legal ones only failed low against it: all of
            // them are mated at once. The first legal one in the list's order is played.
            for (const Pvsl& e : n.pvsl)
                if (!prog.isIllegal(pvslMove(e))) {
                    chosen = RootCandidate{mateDistanceAdjust(e.pvPath.pathScore, e.pvPath.pathDepth),
                                           e.pvPath.pathMoves.toVector()};
                    break;
                }
        }
    }
    // Deep iterations have shown each new best line as it was found; shallow ones show their choice.
    if (depth < currMoveReportDepth)
        node.reportMsg(SearchMsg::bestMv(chosen.score, depth, node.nodeCount(), chosen.line));
    if (chosen.line.empty()) fatalError("pvRootSearch: chosen line without moves");

    r.score = chosen.score;
    r.rootMoves = withFirst(chosen.line.front(), order);
    r.line = std::move(chosen.line);
    return r;
}

template <RootNode N> SearchResult alphaBeta(N& node, const ABC& abc) {
    // A fatal error below leaves the position stack as the search found it.
    StackRestorer<N> guard(node);
    RootResult r;
    PVState last;
    if (!abc.lastscore) {
        last = newPVState(abc.best, abc.stoptime);
        r = pvRootSearch(node, last, fullWindowLower, fullWindowUpper, abc.maxdepth, abc.lastpv, abc.rootmvs, false);
    } else {
        const int32_t x = *abc.lastscore;
        const int32_t lo = root_detail::wrapAdd(x, -abc.window);
        const int32_t hi = root_detail::wrapAdd(x, abc.window);
        last = newPVState(abc.best, abc.stoptime);
        r = pvRootSearch(node, last, lo, hi, abc.maxdepth, abc.lastpv, abc.rootmvs, true);
        if (!last.abort && (r.score <= lo || r.score >= hi || r.line.empty())) {
            last = newPVState(abc.best, abc.stoptime);
            r = pvRootSearch(node, last, fullWindowLower, fullWindowUpper, abc.maxdepth, abc.lastpv, abc.rootmvs,
                             false);
        }
    }

    SearchResult res;
    if (last.abort) {
        res.aborted = true;
        res.score = abc.lastscore.value_or(0);
        res.pv = abc.lastpv;
        res.partialPv = std::move(r.partialPv);
        res.partialScore = r.partialScore;
        return res;
    }
    res.score = r.score;
    res.pv = std::move(r.line);
    res.rootMoves = std::move(r.rootMoves);
    return res;
}
