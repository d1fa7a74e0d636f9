#include "Driver/EngineGlue.h"

#include "Search/GameNode.h"
#include "Search/Root.h"
#include "Struct/Scores.h"

void EngineCtxMon::ctxReport(const SearchMsg& msg) {
    switch (msg.kind) {
        case SearchMsg::LogMes: ctxLog("Info", msg.text, ctx_); break;
        case SearchMsg::BestMv: informInfo(msg.score, msg.depth, msg.nodes, msg.line, ctx_); break;
        case SearchMsg::CurrMv: informCurMove(msg.move, msg.number, ctx_); break;
        case SearchMsg::InfoStr: informString(msg.text, ctx_); break;
    }
}

DepthResult searchAtDepth(int32_t d, int32_t stopTime, MyState state, std::optional<int32_t> lastScore,
                          const std::vector<Move>& lastPv, const std::vector<Move>& rootMoves, EngineCtxMon& mon) {
    const Ctx& ctx = mon.ctx();
    informDepth(d, ctx);
    ctxLog("Info", "start search for depth " + std::to_string(d), ctx);
    ABC abc;
    abc.maxdepth = d;
    abc.lastpv = lastPv;
    abc.lastscore = lastScore;
    abc.rootmvs = rootMoves;
    abc.window = engineAspirationWindow;
    abc.best = false;
    abc.stoptime = stopTime;
    SearchResult found;
    {
        GameNode node(state, mon);
        found = alphaBeta(node, abc);
    }
    DepthResult r;
    r.pv = std::move(found.pv);
    r.score = found.score;
    r.rootMoves = std::move(found.rootMoves);
    r.aborted = found.aborted;
    r.partialPv = std::move(found.partialPv);
    r.partialScore = found.partialScore;
    r.state = std::move(state);
    // An iteration given up is no result of its depth: the interface is not told it completed. Below
    // currMoveReportDepth the root search has just sent this same line as its choice, so the interface
    // gets the depth's final line twice; the repeat is intended and stays.
    if (!r.aborted) informInfo(r.score, d, static_cast<int64_t>(r.state.nodeTotal), r.pv, ctx);
    ctxLog("Info", "score " + std::to_string(r.score) + " path " + showMoveList(r.pv, ""), ctx);
    return r;
}
