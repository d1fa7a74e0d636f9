#include "Search/GameNode.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Eval/Eval.h"
#include "Hash/TransTab.h"
#include "Moves/BitBoards.h"
#include "Moves/BoardExtras.h"
#include "Moves/BoardPrinter.h"
#include "Moves/MoveGen.h"
#include "Search/History.h"
#include "Struct/IntegerOps.h"
#include "Struct/Scores.h"

namespace {

// Plies of search the stack is prepared for before a push may have to grow it.
constexpr std::size_t stackHeadroom = 512;

[[noreturn]] void emptyStackError(const char* op) { fatalError(std::string(op) + ": empty position stack"); }

// Evaluates a pushed position the first time its score is needed.
int32_t staticScoreOf(MyPos& p, const EvalState& es) {
    if (!p.scored) {
        const EvalResult r = evalPosition(p, sideToMove(p), es);
        p.staticScore = r.score;
        for (std::size_t i = 0; i < static_cast<std::size_t>(evalParamCount); ++i) p.staticFeats[i] = r.feats[i];
        p.staticFeatCount = evalParamCount;
        p.scored = true;
    }
    return p.staticScore;
}

// Appends a capture unless it is a promotion the list already holds from the promotion generator.
void pushCapture(MoveList& out, int promoCount, Move m) {
    if (isPromotion(m))
        for (int i = 0; i < promoCount; ++i)
            if (out.moves[static_cast<std::size_t>(i)] == m) return;
    out.push(m);
}

}  // namespace

Move captureMoveOf(const MyPos& p, SqPair pr) { return pairToMove(p, pr, true); }
Move quietMoveOf(const MyPos& p, SqPair pr) { return pairToMove(p, pr, false); }
Move queenPromotionOf(SqPair pr) { return queenPromoMove(pr); }

MoveOutcome playMoveWorker(MyState& s, bool realMove, Move m, bool skipDrawTests) {
    std::vector<MyPos>& ps = s.posStack;
    if (ps.empty()) emptyStackError("playMove");
    bool takesKing = false;
    {
        const MyPos& p = ps.back();
        if (realMove) {
            m = checkEnPas(m, p);
            m = checkCastle(m, p);
        }
        const int to = moveTo(m);
        if ((p.occup & bit(to)) != 0) takesKing = checkedPieceAt(p.basicPos, to) == King;
    }
    ps.push_back(ps.back());
    MyPos& np = ps.back();
    np.realMove = realMove;
    try {
        doFromToMove(m, np, np);
    } catch (...) {
        ps.pop_back();
        throw;
    }
    const bool illegal = singlePieceTest(np) || takesKing;
    if (realMove) {
        np.staticScore = 0;
        np.staticFeatCount = 0;
        np.staticFeats = {};
        np.scored = true;
    } else {
        np.scored = false;
    }
    const bool givesCheck = inCheck(np);
    const int32_t ext = (givesCheck || isPromoOrSeventh(np, m)) ? 1 : 0;
    s.mstats.nodes = wrapAdd(s.mstats.nodes, 1);
    ++s.nodeTotal;

    if (illegal) return MoveOutcome::final(mateValue);
    if (skipDrawTests) return MoveOutcome::exten(ext);
    if (fiftyMoveReached(np)) {
        // The move that reaches the fifty-move limit may also mate; the mate stands.
        if (givesCheck && !sideCanMove(np, sideToMove(np))) return MoveOutcome::exten(ext);
        return MoveOutcome::final(0);
    }
    // Only the positions since the last capture or pawn move can repeat.
    int repeats = 0;
    for (std::size_t i = ps.size(); i-- > 0;) {
        const MyPos& q = ps[i];
        if (!halfMoveNonZero(q)) break;
        if (q.zobkey == np.zobkey) ++repeats;
    }
    return repeats >= 2 ? MoveOutcome::final(0) : MoveOutcome::exten(ext);
}

MyState advanceGeneration(const MyState& s) {
    MyState r = s;
    r.ttable = newGener(s.ttable);
    return r;
}

std::string positionDump(const MyPos& p) {
    const BPos& b = p.basicPos;
    return showBoardRanks(b.bpblack, b.bpslide, b.bpkkrq, b.bpdiag, 8) + "================\n";
}

void posStackError(const std::vector<MyPos>& stack) {
    std::string text = "Wrong position, pos stack:\n";
    for (std::size_t i = stack.size(); i-- > 0;) text += positionDump(stack[i]);
    fatalError(std::move(text));
}

GameNode::GameNode(MyState& state, CtxMon& ctx) : st_(state), ctx_(ctx) {
    if (!st_.history) st_.history = historyNew();
    hist_ = st_.history.get();
    const std::size_t want = st_.posStack.size() + stackHeadroom;
    if (st_.posStack.capacity() < want) st_.posStack.reserve(want);
}

const MyPos& GameNode::current() const {
    if (st_.posStack.empty()) emptyStackError("current position");
    return st_.posStack.back();
}

int32_t GameNode::nodeScore() {
    if (st_.posStack.empty()) emptyStackError("nodeScore");
    MyPos& p = st_.posStack.back();
    if (singlePieceTest(p)) posStackError(st_.posStack);
    if (!sideCanMove(p, sideToMove(p))) return p.check != 0 ? -mateValue : 0;
    return staticScoreOf(p, st_.evalState);
}

int32_t GameNode::materialScore() const {
    const MyPos& p = current();
    return sideToMove(p) == White ? p.mater : -p.mater;
}

void GameNode::orderedMoves(int depth, int ply, bool forceSee, MoveList& first, MoveList& second) {
    const MyPos& p = current();
    const Color side = sideToMove(p);
    first.clear();
    second.clear();
    if (sideInCheck(p, side)) {
        const SqPair* end = genMoveFCheck(p, side, pairs_.data());
        for (const SqPair* pr = pairs_.data(); pr != end; ++pr) first.push(captureMoveOf(p, *pr));
        return;
    }

    const SqPair* end = genPromoMoves(p, side, pairs_.data());
    for (const SqPair* pr = pairs_.data(); pr != end; ++pr) first.push(queenPromotionOf(*pr));
    const int promoCount = first.count;
    if (forceSee || depth >= exchangeOrderDepth) {
        seeWorker(p, side, see_, true);
        for (int i = 0; i < see_.goodCount; ++i) {
            const KeyedCapture& c = see_.good[static_cast<std::size_t>(i)];
            pushCapture(first, promoCount, captureMoveOf(p, SqPair{c.from, c.to}));
        }
        for (int i = 0; i < see_.badCount; ++i) {
            const KeyedCapture& c = see_.bad[static_cast<std::size_t>(i)];
            pushCapture(first, promoCount, captureMoveOf(p, SqPair{c.from, c.to}));
        }
    } else {
        end = genCaptMoves(p, side, pairs_.data());
        for (const SqPair* pr = pairs_.data(); pr != end; ++pr) pushCapture(first, promoCount, captureMoveOf(p, *pr));
    }

    second.count = static_cast<int>(genCastleMoves(p, side, second.begin()) - second.begin());
    end = genQuietMoves(p, side, pairs_.data());
    if (depth < 1) {
        for (const SqPair* pr = pairs_.data(); pr != end; ++pr) second.push(quietMoveOf(p, *pr));
        return;
    }
    // Quiet moves that cut off at this ply before (most negative counters) come first, in a stable
    // order; moves never rewarded here keep the generator's order behind them.
    struct Scored {
        int32_t value;
        Move move;
    };
    Scored rewarded[maxPairs];
    Move plain[maxPairs];
    int nRewarded = 0;
    int nPlain = 0;
    for (const SqPair* pr = pairs_.data(); pr != end; ++pr) {
        const Move m = quietMoveOf(p, *pr);
        const int32_t v = histRead(*hist_, moveFrom(m), moveTo(m), ply);
        if (v != 0) {
            int i = nRewarded++;
            while (i > 0 && rewarded[i - 1].value > v) {
                rewarded[i] = rewarded[i - 1];
                --i;
            }
            rewarded[i] = Scored{v, m};
        } else {
            plain[nPlain++] = m;
        }
    }
    for (int i = 0; i < nRewarded; ++i) second.push(rewarded[i].move);
    for (int i = 0; i < nPlain; ++i) second.push(plain[i]);
}

void GameNode::qsMoves(MoveList& out) {
    const MyPos& p = current();
    const Color side = sideToMove(p);
    out.clear();
    if (sideInCheck(p, side)) {
        const SqPair* end = genMoveFCheck(p, side, pairs_.data());
        for (const SqPair* pr = pairs_.data(); pr != end; ++pr) out.push(captureMoveOf(p, *pr));
        return;
    }
    const SqPair* end = genPromoMoves(p, side, pairs_.data());
    for (const SqPair* pr = pairs_.data(); pr != end; ++pr) out.push(queenPromotionOf(*pr));
    const int promoCount = out.count;
    seeWorker(p, side, see_, false);
    for (int i = 0; i < see_.goodCount; ++i) {
        const KeyedCapture& c = see_.good[static_cast<std::size_t>(i)];
        pushCapture(out, promoCount, captureMoveOf(p, SqPair{c.from, c.to}));
    }
}

bool GameNode::isPlayableMove(Move m) const {
    const MyPos& p = current();
    // Making a promotion word puts the new piece on the destination whatever stood on the origin:
    // from any man but a pawn it would turn a king or a rook into a queen.
    return originSquareTest(p, m) && (!isPromotion(m) || (p.pawns & bit(moveFrom(m))) != 0);
}

bool GameNode::isPlayableLineMove(Move m) const {
    if (!isCastle(m)) return isPlayableMove(m);
    // The castling make-move trusts its rights and squares: a stale castling whose king or rook
    // has left would fail there, so only the generator's own castlings pass.
    const MyPos& p = current();
    Move castlings[2];
    Move* const end = genCastleMoves(p, sideToMove(p), castlings);
    return std::find(castlings, end, m) != end;
}

bool GameNode::killerFits(Move m1, Move m2) const {
    if (moveTo(m1) == moveTo(m2)) return false;
    return targetIsEmpty(current(), m2);
}

bool GameNode::targetSquareOk(Move m1, Move m2) const { return moveSquareTest(current(), m1, m2); }

bool GameNode::sideToMoveInCheck() const { return current().check != 0; }

MoveOutcome GameNode::playMove(Move m, bool skipDrawTests) { return playMoveWorker(st_, false, m, skipDrawTests); }

void GameNode::takeBack() {
    if (st_.posStack.empty()) emptyStackError("takeBack");
    st_.posStack.pop_back();
}

void GameNode::rewardMove(bool lower, int, int ply, Move m) {
    const MyPos& p = current();
    const int to = moveTo(m);
    // Captures never enter the history: only moves onto an empty square are counted.
    if ((p.occup & bit(to)) != 0) return;
    histUpdate(*hist_, lower, moveFrom(m), to, ply);
}

void GameNode::doNullMove() {
    std::vector<MyPos>& ps = st_.posStack;
    if (ps.empty()) fatalError("doNullMove");
    ps.push_back(ps.back());
    MyPos& np = ps.back();
    nullMoveBoard(np, np);
    np.scored = false;
}

void GameNode::writeTTEntry(int32_t, TTEntryType, int32_t, Move, int32_t) {}

RootCandidate GameNode::pickAmongBest(bool takeFirst, std::span<const RootCandidate> candidates) {
    if (takeFirst) {
        if (candidates.empty()) fatalError("pickAmongBest: no candidate");
        return candidates.front();
    }
    // A line that failed low shows a score it does not own (the bound it failed against): the draw
    // takes only exact lines, so the move played is the move whose score is shown.
    std::vector<const RootCandidate*> exact;
    for (const RootCandidate& c : candidates)
        if (c.exact) exact.push_back(&c);
    if (exact.empty()) return candidates.empty() ? RootCandidate{} : candidates.front();
    if (exact.size() == 1) return *exact.front();
    const int64_t s = exact.front()->score;
    std::size_t n = 1;
    while (n < exact.size() && s - exact[n]->score <= nearBestWindow) ++n;
    ctx_.ctxReport(SearchMsg::logMes("Choose length: " + std::to_string(n)));
    if (n == 1) return *exact.front();
    return *exact[ctx_.ctxRandomBelow(static_cast<uint32_t>(n))];
}

bool GameNode::timeIsUp(int32_t limit) { return millisBetween(limit, ctx_.ctxElapsed()) > 0; }

void GameNode::restoreStack(std::size_t depth) {
    while (st_.posStack.size() > depth) st_.posStack.pop_back();
}
