#pragma once
// Definitions of the search templates declared in Search/Albeta.h (included from there only).

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Hash/TransTab.h"
#include "Search/Path.h"
#include "Search/Reductions.h"
#include "Search/SearchNode.h"
#include "Search/SearchTypes.h"
#include "Struct/IntegerOps.h"
#include "Struct/Scores.h"

namespace albeta_detail {

// Scores are 32-bit; negation and sums wrap instead of overflowing.
using ::wrapNeg;

// v bounded to the window: alpha below it, beta above it.
constexpr int32_t clampToWindow(int32_t v, int32_t alpha, int32_t beta) {
    return v < alpha ? alpha : (v > beta ? beta : v);
}

// A node's own type from its parent's: the PV stays PV, cut and all nodes alternate.
constexpr NodeType ownTypeOf(NodeType parentType) {
    return parentType == PVNode ? PVNode : (parentType == CutNode ? AllNode : CutNode);
}
// Values of one node that its move steps share.
struct NodeFrame {
    const Path& beta;
    int32_t d;
    bool futile;
    int32_t ownAbsdp;
    int32_t ownExt;
};

// Depth of the first search of a move: late quiet moves away from the PV are searched shallower.
inline int32_t reducedDepth(const NSt& nst, int32_t d1, int32_t n, bool givesCheck, Move m) {
    const int32_t alpha = nst.cursc.pathScore;
    if (givesCheck || nst.ownnt == PVNode || isMateScore(alpha) || moveIsTactical(m) || n > 0 || d1 < 2) return d1;
    return lateMoveDepth(nst.forpv ? reductionTableA : reductionTableB, d1, nst.movno);
}

// Takes the move back and folds the move's line (child, already in this node's view) into the
// node state; true when the node is cut off.
template <SearchNode N>
bool integrateMoveResult(N& node, PVState& st, NSt& nst, Move m, const NodeFrame& f, Path&& child,
                         int64_t nodesBefore) {
    node.takeBack();
    const int32_t s = child.pathScore;
    const int32_t alpha = nst.cursc.pathScore;
    const int32_t beta = f.beta.pathScore;
    const bool isPV = nst.ownnt == PVNode;

    st.absdp = f.ownAbsdp;
    st.usedext = f.ownExt;

    // The line through m is built here only when it is short enough to be reported: most moves fail
    // low, and their line is not kept.
    if (isPV && !st.short_ && !st.abort && child.pathMoves.size() + 1 < f.d)
        shortPathCheck(node, st, PVNode, "cpl 8", f.d,
                       Path{s, child.pathDepth + 1, Seq::cons(m, child.pathMoves), child.pathOrig});
    if (s <= alpha) {
        // The reply that held this move down may refute the node's next moves too.
        if (f.d >= 2 && !child.pathMoves.empty()) {
            const Move reply = child.pathMoves.front();
            if (node.killerFits(m, reply)) nst.killer = pushKiller(reply, wrapNeg(s), nst.killer);
        }
        ++nst.movno;
        nst.pvcont = MoveSpan{};
        return false;
    }

    Path line{s, child.pathDepth + 1, Seq::cons(m, child.pathMoves), std::move(child.pathOrig)};
    const int32_t moveNodes = static_cast<int32_t>(st.stats.sNodes - nodesBefore);

    if (s >= beta) {
        if (line.pathDepth >= 1) node.writeTTEntry(line.pathDepth, TTLower, s, m, moveNodes);
        node.rewardMove(true, f.d, st.absdp, m);
        if (s > beta) {
            line.pathScore = beta;
            line.pathOrig = Orig::combine(line.pathOrig, f.beta.pathOrig);
        }
        if (isPV) shortPathCheck(node, st, PVNode, "cpl 10", f.d, line);
        nst.cursc = std::move(line);
        nst.pvcont = MoveSpan{};
        return true;
    }

    if (isPV || line.pathDepth >= 1) node.writeTTEntry(line.pathDepth, TTExact, s, m, moveNodes);
    takeAsBest(nst, std::move(line));
    return false;
}

// Searches the position after move m (already made and counted) and returns the child's line in
// this node's view: one own-window search while the node is on its first line, else a null-window
// search with re-searches when the move beats alpha.
template <SearchNode N>
Path childSearchStep(N& node, PVState& st, const NSt& nst, const NodeFrame& f, int32_t d1, int32_t r,
                     const TTEntry& entry) {
    const int32_t alpha = nst.cursc.pathScore;
    const Path negCursc = -nst.cursc;
    if (nst.forpv) {
        MoveSpan pv = nst.pvcont;
        Move probed{0};
        if (pv.empty()) {
            if (const std::optional<Move> pm = ttProbe(node, st)) {
                probed = *pm;
                pv = MoveSpan{&probed, 1};
            }
        }
        Path ch = -pvInnerSearch(node, st, parentState(nst), -f.beta, negCursc, r, pv, 2);
        shortPathCheck(node, st, nst.ownnt, "cpl 14", r, ch);
        return ch;
    }

    MoveSpan childPv = nst.pvcont;
    Move entryMove{0};
    if (childPv.empty() && entry.depth > 0 && isLowerBound(entry.type)) {  // kept: never taken in the programs
        entryMove = entry.move;
        childPv = MoveSpan{&entryMove, 1};
    }
    const Path nullWindow = negCursc - nullWindowWidth;
    Path ch = -pvInnerSearch(node, st, parentState(nst), nullWindow, negCursc, r, childPv, 2);
    shortPathCheck(node, st, nst.ownnt, "cpl 9", r, ch);
    if (st.abort || ch.pathScore <= alpha) return ch;

    if (r < d1) {
        Path ch2 = -pvInnerSearch(node, st, parentState(nst), nullWindow, negCursc, d1, childPv, 0);
        shortPathCheck(node, st, nst.ownnt, "cpl 9a", d1, ch2);
        if (st.abort || ch2.pathScore <= alpha) return ch2;
        Path ch3 = -pvInnerSearch(node, st, parentState(nst, true), -f.beta, negCursc, d1, childPv, 0);
        shortPathCheck(node, st, nst.ownnt, "cpl 15", d1, ch3);
        return ch3;
    }
    Path ch3 = -pvInnerSearch(node, st, parentState(nst, true), -f.beta, negCursc, d1, childPv, 0);
    shortPathCheck(node, st, nst.ownnt, "cpl 16", d1, ch3);
    return ch3;
}

// One move of a node's move loop; true stops the loop. legal is set for a move that is not illegal.
template <SearchNode N>
bool innerMoveStep(N& node, PVState& st, NSt& nst, Move m, const NodeFrame& f, bool& legal) {
    if (pollAbort(node, st)) return true;
    const MoveOutcome out = node.playMove(m, false);
    const int64_t nodesBefore = st.stats.sNodes;
    ++st.stats.sNodes;
    ++st.absdp;
    if (out.kind == MoveOutcome::Final) {
        if (out.value != mateValue) legal = true;
        return integrateMoveResult(node, st, nst, m, f, Path{wrapNeg(out.value), 0, Seq{}, Orig::label("Final")},
                                   nodesBefore);
    }
    legal = true;
    const int32_t n = out.value;
    if (f.futile && n == 0 && !moveIsTactical(m)) {
        // Too far below alpha for a quiet move: it is made and counted, and scores exactly alpha.
        return integrateMoveResult(node, st, nst, m, f,
                                   Path{nst.cursc.pathScore, 0, Seq{}, Orig::onlyScoreFrom(nst.cursc.pathOrig)},
                                   nodesBefore);
    }
    const bool givesCheck = node.sideToMoveInCheck();
    int32_t e = 0;
    if (n != 0 && st.usedext < maxExtensionPlies) {
        e = n;
        st.usedext += n;
    }
    const int32_t d1 = f.d - 1 + e;
    if (nst.ownnt == PVNode)
        return integrateMoveResult(node, st, nst, m, f,
                                   childSearchStep(node, st, nst, f, d1, reducedDepth(nst, d1, n, givesCheck, m),
                                                   noTTEntry),
                                   nodesBefore);

    ++st.stats.sRetr;
    const TTEntry entry = node.readTTEntry();
    const int32_t r = reducedDepth(nst, d1, n, givesCheck, m);
    if (entry.depth >= r) {  // kept: never taken in the programs
        const int32_t alpha = nst.cursc.pathScore;
        const bool use = entry.type == TTExact || (entry.type == TTLower && entry.score > alpha) ||
                         (entry.type == TTUpper && entry.score <= alpha);
        if (use) {
            st.stats.sRSuc += entry.nodes;
            return integrateMoveResult(node, st, nst, m, f,
                                       Path{entry.score, entry.depth, Seq::cons(entry.move, Seq{}), Orig::label("TT")},
                                       nodesBefore);
        }
    }
    return integrateMoveResult(node, st, nst, m, f, childSearchStep(node, st, nst, f, d1, r, entry), nodesBefore);
}

// The node's line after its move loop: the best line when it beat alpha (or the search was given
// up), else alpha's score with the best line's moves and depth.
template <SearchNode N>
Path loopResult(N& node, PVState& st, const ParentState& parent, const Path& alpha, int32_t d, NSt& nst,
                Move firstMove, int64_t nodesAtStart) {
    Path& best = nst.cursc;
    if (st.abort || best.pathScore > alpha.pathScore) {
        shortPathCheck(node, st, parent.ownnt, "cpl 6b", d, best);
        return std::move(best);
    }
    if (best.pathDepth >= 1)
        node.writeTTEntry(best.pathDepth, TTUpper, best.pathScore, firstMove,
                          static_cast<int32_t>(st.stats.sNodes - nodesAtStart));
    Path r{alpha.pathScore, best.pathDepth, std::move(best.pathMoves), Orig::combine(best.pathOrig, alpha.pathOrig)};
    shortPathCheck(node, st, parent.ownnt, "cpl 6a", d, r);
    return r;
}

// Every move of a side in check, both lists of orderedMoves joined (the second list's buffer lives
// only in this frame, not in the recursion).
template <SearchNode N> [[gnu::noinline]] void evasionList(N& node, MoveList& moves) {
    MoveList second;
    node.orderedMoves(0, 0, false, moves, second);
    for (Move m : second) moves.push(m);
}

// The quiescence search with the plies below the horizon counted, for the hard ply cap.
template <SearchNode N> int32_t qsearch(N& node, PVState& st, int32_t alpha, int32_t beta, int32_t z, int qply) {
    const int32_t sc = node.nodeScore();
    const bool inCheck = node.sideToMoveInCheck();
    if (qply >= qsPlyCap) return clampToWindow(sc, alpha, beta);

    MoveList moves;
    int32_t zChild = z;
    if (!inCheck) {
        if (sc >= beta) return beta;
        // Delta pruning; skipped when alpha - deltaMargin would wrap below the smallest integer.
        if (alpha >= std::numeric_limits<int32_t>::min() + deltaMargin && sc < alpha - deltaMargin) return alpha;
        node.qsMoves(moves);
        if (moves.empty()) return clampToWindow(sc, alpha, beta);
    } else {
        evasionList(node, moves);
        if (moves.empty()) return clampToWindow(sc, alpha, beta);
        if (z >= 2) return clampToWindow(checkChainScore, alpha, beta);
        zChild = z + countUpToThree(0, moves.size()) - 2;
    }

    int32_t acc = sc > alpha ? sc : alpha;
    for (Move m : moves) {
        if (pollAbort(node, st)) return beta;
        const MoveOutcome out = node.playMove(m, true);
        ++st.absdp;
        ++st.stats.sNodes;
        ++st.stats.sNodesQS;
        int32_t v;
        if (out.kind == MoveOutcome::Exten)
            v = wrapNeg(qsearch(node, st, wrapNeg(beta), wrapNeg(acc), zChild, qply + 1));
        else
            v = wrapNeg(out.value);
        node.takeBack();
        --st.absdp;
        if (v >= beta) return beta;
        if (v > acc) acc = v;
        if (st.abort) return acc;
    }
    return acc;
}

}  // namespace albeta_detail

template <SearchNode N> bool clockRunOut(N& node, const PVState& st) {
    return st.draft != 1 && st.ronly.timeli && (st.stats.sNodes & pollMask) == 0 && node.timeIsUp(st.ronly.abmili);
}

// Sent once per level after a stop: abort ends no move loop above, so each level's next poll gives up
// again and sends the line again. The repeated lines are intended and stay.
template <SearchNode N> bool giveUpSearch(N& node, PVState& st) {
    node.reportMsg(SearchMsg::infoStr("Albeta: search abort!"));
    st.abort = true;
    return true;
}

template <SearchNode N> bool pollAbort(N& node, PVState& st) {
    if ((st.stats.sNodes & pollMask) != 0) return false;
    return (node.stopRequested() || clockRunOut(node, st)) && giveUpSearch(node, st);
}

template <SearchNode N> std::optional<Move> ttProbe(N& node, PVState& st) {
    const TTEntry e = node.readTTEntry();
    ++st.stats.sRetr;
    if (e.depth > 0) {  // kept: never taken in the programs
        ++st.stats.sRSuc;
        if (isLowerBound(e.type)) return e.move;
    }
    return std::nullopt;
}

template <SearchNode N>
void shortPathCheck(N& node, PVState& st, NodeType ownnt, const char* label, int32_t limit, const Path& line) {
    if (ownnt != PVNode || st.short_ || st.abort) return;
    if (line.pathMoves.size() >= limit) return;
    std::string text = "Short - ";
    text += label;
    text += " : d = ";
    text += std::to_string(limit);
    text += ", path = ";
    text += pathText(line);
    node.reportMsg(SearchMsg::infoStr(std::move(text)));
    st.short_ = true;
    st.abort = false;
}

template <SearchNode N>
[[gnu::noinline]] void nodeMoveList(N& node, const PVState& st, MoveSpan firstMoves, const Killer& killer,
                                    int32_t depth, bool forpv, MoveList& out) {
    Move k[2];
    int nk = 0;
    if (killer.count >= 1 && node.isPlayableMove(killer.move1)) k[nk++] = killer.move1;
    if (killer.count >= 2 && node.isPlayableMove(killer.move2)) k[nk++] = killer.move2;

    MoveList l1, l2;
    node.orderedMoves(depth, st.absdp, forpv || !firstMoves.empty(), l1, l2);

    // Killers are taken out of the second list only (first occurrence each); a killer that is a
    // capture of the first list, or equal to the PV move, stands twice and is searched twice.
    bool removed[maxNodeMoves] = {};
    for (int j = 0; j < nk; ++j)
        for (int i = 0; i < l2.count; ++i)
            if (!removed[i] && l2.moves[i] == k[j]) {
                removed[i] = true;
                break;
            }

    out.clear();
    if (firstMoves.empty()) {
        for (Move m : l1) out.push(m);
        for (int j = 0; j < nk; ++j) out.push(k[j]);
        for (int i = 0; i < l2.count; ++i)
            if (!removed[i]) out.push(l2.moves[i]);
        return;
    }
    const Move e = firstMoves.front();
    out.push(e);
    bool dropped = false;
    for (Move m : l1) {
        if (!dropped && m == e) {
            dropped = true;
            continue;
        }
        out.push(m);
    }
    for (int j = 0; j < nk; ++j) out.push(k[j]);
    dropped = false;
    for (int i = 0; i < l2.count; ++i) {
        if (removed[i]) continue;
        if (!dropped && l2.moves[i] == e) {
            dropped = true;
            continue;
        }
        out.push(l2.moves[i]);
    }
}

template <SearchNode N> bool futilityFlag(N& node, const ParentState& parent, int32_t d, int32_t alpha) {
    if (parent.ownnt == PVNode) return false;
    if (d <= 0 || d > futilityMaxDepth) return false;
    if (isMateScore(alpha)) return false;
    if (node.sideToMoveInCheck()) return false;
    const int32_t sc = node.nodeScore();
    return sc + futilityMarginPerPly * d - futilityMarginOffset <= alpha;
}

template <SearchNode N>
bool nullMoveStep(N& node, PVState& st, const ParentState& parent, const Path& beta, int32_t d, int32_t nullAllow) {
    if (nullAllow < 1) return false;
    if (parent.ownnt == PVNode) return false;
    if (d - nullMoveReduction <= 0) return false;
    if (node.sideToMoveInCheck()) return false;
    node.doNullMove();
    ++st.stats.sNodes;
    const Path lowered = beta - nullMoveMargin;
    const Path childAlpha = -lowered;
    const Path childBeta = childAlpha + nullWindowWidth;
    const Path ch =
        pvInnerSearch(node, st, parent, childAlpha, childBeta, d - nullMoveReduction, MoveSpan{}, nullAllow - 1);
    node.takeBack();
    return static_cast<int64_t>(albeta_detail::wrapNeg(ch.pathScore)) >=
           static_cast<int64_t>(beta.pathScore) - nullMoveMargin;
}

template <SearchNode N>
Path pvInnerSearch(N& node, PVState& st, const ParentState& parent, const Path& alpha, const Path& beta, int32_t d,
                   MoveSpan pvcont, int32_t nullAllow) {
    using namespace albeta_detail;
    if (d <= 0) {
        const int32_t r = pvQSearch(node, st, alpha.pathScore, beta.pathScore, 0);
        return Path{r, 0, Seq{}, Orig::labelNum("pvQSearch 1:", r)};
    }
    const bool cut = nullMoveStep(node, st, parent, beta, d, nullAllow);
    if (st.abort || cut) return onlyScore(beta);

    // A line handed down can hold moves that were never played from this position (a node that fails
    // low passes on the alpha line it was given): its move goes first only when it can be played here,
    // and otherwise the rest of that line is no guide either.
    if (!pvcont.empty() && !node.isPlayableLineMove(pvcont.front())) pvcont = MoveSpan{};
    MoveList moves;
    nodeMoveList(node, st, pvcont, parent.killer, d, parent.forpv, moves);
    if (moves.empty()) return staticResult(node.nodeScore());

    const Move firstMove = moves[0];
    const int64_t nodesAtStart = st.stats.sNodes;
    const bool futile = futilityFlag(node, parent, d, alpha.pathScore);

    NSt nst;
    nst.ownnt = ownTypeOf(parent.ownnt);
    nst.forpv = true;
    nst.cursc = alpha;
    nst.movno = 1;
    nst.pvcont = pvcont.rest();
    const NodeFrame frame{beta, d, futile, st.absdp, st.usedext};

    bool anyLegal = false;
    bool stopped = false;
    for (Move m : moves) {
        if (innerMoveStep(node, st, nst, m, frame, anyLegal)) {
            stopped = true;
            break;
        }
    }
    // Pseudo-legal moves of pinned pieces can all be illegal: then the side has no move at all,
    // which is a stalemate unless it is in check.
    if (!stopped && !anyLegal) return staticResult(node.sideToMoveInCheck() ? -mateValue : 0);
    return loopResult(node, st, parent, alpha, d, nst, firstMove, nodesAtStart);
}

template <SearchNode N> int32_t pvQSearch(N& node, PVState& st, int32_t alpha, int32_t beta, int32_t z) {
    return albeta_detail::qsearch(node, st, alpha, beta, z, 0);
}
