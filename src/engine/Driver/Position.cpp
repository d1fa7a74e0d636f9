#include "Driver/Position.h"

#include "Driver/GuiMoves.h"
#include "Driver/InfoLines.h"
#include "Moves/Board.h"
#include "Moves/Fen.h"
#include "Search/GameNode.h"
#include "Search/History.h"

const MyPos& refreshedStartPosition() {
    static const MyPos p = [] {
        MyPos q = startPosition();
        refreshPosition(q);
        return q;
    }();
    return p;
}

Color specColor(const PositionSpec& spec) {
    if (spec.kind == PositionSpec::StartPos) return White;
    const std::string& t = spec.fen;
    size_t i = t.find_first_not_of(" \t");
    i = t.find_first_of(" \t", i);
    i = t.find_first_not_of(" \t", i);
    return (i != std::string::npos && t[i] == 'w') ? White : Black;
}

std::variant<MyState, std::string> positionState(const PositionSpec& spec, const std::vector<Move>& moves,
                                                 const MyState& prev) {
    MyPos root;
    int epTarget = -1;
    if (spec.kind == PositionSpec::StartPos) {
        root = refreshedStartPosition();
    } else {
        FenResult r = fenToPosition(spec.fen);
        if (!r.ok()) return "FEN \"" + spec.fen + "\": " + r.error;
        root = r.pos;
        refreshPosition(root);
        // The side that has just moved cannot be in check: no game reaches such a position, and the
        // search would fail on it.
        if (singlePieceTest(root)) return "FEN \"" + spec.fen + "\": the side not to move is in check";
        epTarget = fenEnPassantTarget(root, spec.fen);
    }
    MyState st{{root}, prev.ttable, historyNew(), Stats{0, 0}, prev.evalState};
    st.posStack.reserve(moves.size() + 1);
    for (size_t i = 0; i < moves.size(); ++i) {
        const MyPos& cur = currentPos(st);
        const std::optional<Move> legal = legalMoveFor(cur, epTarget, moves[i]);
        if (!legal)
            return "illegal move " + showMove(moves[i]) + " (move " + std::to_string(i + 1) + " of the list)";
        epTarget = enPassantTargetAfter(cur, *legal);
        playMoveWorker(st, true, *legal, false);
    }
    return st;
}

void doPosition(const PositionSpec& spec, const std::vector<Move>& moves, const Ctx& ctx) {
    const Chg chg = readChg(ctx);
    if (chg.working) {
        ctxLog("Warn", "GUI sent Position while I'm working...", ctx);
        return;
    }
    std::variant<MyState, std::string> built = positionState(spec, moves, chg.engState);
    if (auto* why = std::get_if<std::string>(&built)) {
        ctxLog("Warn", "position refused, " + *why + "; the previous position stays", ctx);
        // The reason quotes the interface's own text, which can be of any length: the log keeps it whole.
        ctx.guiChan->put(infoStringLine("position refused, " + quotedInput(*why) + "; the previous position stays"));
        return;
    }
    const Color side = moves.size() % 2 == 0 ? specColor(spec) : otherColor(specColor(spec));
    // The search never captures en passant, yet such a capture can be the only legal move: the answer
    // needs the square to find it.
    const MyState& st = std::get<MyState>(built);
    int epTarget = -1;
    if (!moves.empty())
        epTarget = enPassantTargetAfter(st.posStack[st.posStack.size() - 2], moves.back());
    else if (spec.kind == PositionSpec::Pos)
        epTarget = fenEnPassantTarget(currentPos(st), spec.fen);
    modifyChg(ctx, [&](Chg& c) {
        c.engState = std::move(std::get<MyState>(built));
        c.forColor = side;
        c.rootEpTarget = epTarget;
    });
}
