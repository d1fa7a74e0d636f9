#include "Eval/Eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "Moves/BitBoards.h"
#include "Moves/Moves.h"
#include "Struct/Scores.h"

int32_t roundWeight(double v) {
    if (std::isnan(v)) return 0;
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless someone changed it.
    const double r = std::nearbyint(v);
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

namespace {

constexpr uint64_t centerFiles = 0x3C3C3C3C3C3C3C3CULL;
constexpr uint64_t centerSquares = 0x0000003C3C000000ULL;
constexpr uint64_t fileA = 0x0101010101010101ULL;
constexpr uint64_t fileH = 0x8080808080808080ULL;

// Rank n, counted 1..8 from White's side.
constexpr uint64_t rank(int n) { return rankMasks[n - 1]; }

constexpr int32_t driveBase = 200;

// Squares in front of a pawn on its own and the neighbouring files: a pawn with no enemy pawn there is passed.
struct PassedMasks {
    std::array<uint64_t, 64> white{};
    std::array<uint64_t, 64> black{};
};

constexpr PassedMasks buildPassedMasks() {
    PassedMasks m;
    for (int s = 0; s < 64; ++s) {
        const uint64_t b = 1ULL << s;
        uint64_t x = ((b & fileA) ? 0 : b << 7) | (b << 8) | ((b & fileH) ? 0 : b << 9);
        uint64_t acc = 0;
        for (uint64_t y = x; y != 0; y <<= 8) acc |= y;
        m.white[s] = acc;
        x = ((b & fileH) ? 0 : b >> 7) | (b >> 8) | ((b & fileA) ? 0 : b >> 9);
        acc = 0;
        for (uint64_t y = x; y != 0; y >>= 8) acc |= y;
        m.black[s] = acc;
    }
    return m;
}

constexpr PassedMasks passedMasks = buildPassedMasks();

static_assert(passedMasks.white[0] == 0x0303030303030300ULL);
static_assert(passedMasks.white[12] == 0x3838383838380000ULL && passedMasks.black[12] == 0x38ULL);
static_assert(passedMasks.white[28] == 0x3838383800000000ULL && passedMasks.black[28] == 0x383838ULL);
static_assert(passedMasks.white[55] == 0xC000000000000000ULL && passedMasks.black[55] == 0x0000C0C0C0C0C0C0ULL);
static_assert(passedMasks.white[56] == 0 && passedMasks.black[56] == 0x0003030303030303ULL);

inline uint64_t blackPieces(const MyPos& pos) { return pos.basicPos.bpblack; }

int openDiagonals(const MyPos& pos, int s) { return popCount(bishopAttacks(s, pos.pawns) & ~pos.pawns); }
int openLines(const MyPos& pos, int s) { return popCount(rookAttacks(s, pos.pawns) & ~pos.pawns); }

// How far the enemy's sliders could see toward the king through the pawns; only the first enemy slider kind
// present (bishops, then rooks, then queens) counts.
int kingOpenness(const MyPos& pos, uint64_t kingSide, uint64_t enemy) {
    const int nB = popCount(pos.bishops & enemy);
    const int nR = popCount(pos.rooks & enemy);
    const int nQ = popCount(pos.queens & enemy);
    if (nB == 0 && nR == 0 && nQ == 0) return 0;
    const uint64_t king = pos.kings & kingSide;
    // A side without a king has nothing to open up.
    if (king == 0) return 0;
    const int k = lsb(king);
    if (nB > 0) return nB * openDiagonals(pos, k);
    if (nR > 0) return nR * openLines(pos, k);
    return nQ * (openDiagonals(pos, k) + openLines(pos, k));
}

int centerDistance(int s) {
    const int r = s / 8, f = s % 8;
    return std::max(3 - r, r - 4) + std::max(3 - f, f - 4);
}

int squareDistance(int a, int b) { return std::max(std::abs(a / 8 - b / 8), std::abs(a % 8 - b % 8)); }

// The side without pawns cannot force mate with a lone minor piece or two knights.
bool lacksMatingMaterial(const MyPos& pos, uint64_t side) {
    if (((pos.queens | pos.rooks) & side) != 0) return false;
    const uint64_t minors = (pos.bishops | pos.knights) & side;
    const int n = popCount(minors);
    return n == 1 || (n == 2 && (pos.bishops & side) == 0);
}

// Raw White-view score of a position without pawns; needs the items' sum only in rows 2 and 8.
int32_t pawnlessRaw(const MyPos& pos, const EvalState& state) {
    const uint64_t wh = pos.white, bl = blackPieces(pos);
    const bool whiteBare = (wh & ~pos.kings) == 0;
    const bool blackBare = (bl & ~pos.kings) == 0;
    if (whiteBare && blackBare) return 0;
    if (!whiteBare && !blackBare) return allItemFeatures(pos, state).score;
    const int heavy = popCount(pos.queens | pos.rooks);
    const int minors = popCount(pos.bishops | pos.knights);
    if (minors == 1 && heavy == 0) return 0;
    if (minors == 2 && heavy == 0 && pos.bishops == 0) return 0;
    bool cornerDrive;
    if (minors == 2 && heavy == 0 && pos.knights == 0) cornerDrive = false;
    else if (minors == 2) cornerDrive = true;
    else if (heavy > 0) cornerDrive = false;
    else return allItemFeatures(pos, state).score;

    const uint64_t wk = pos.kings & wh, bk = pos.kings & bl;
    // Without both kings there is no king to drive; the material alone stands.
    if (wk == 0 || bk == 0) return pos.mater;
    const int wks = lsb(wk), bks = lsb(bk);
    const int bare = blackBare ? bks : wks;
    const int kingGap = squareDistance(wks, bks);
    int drive;
    if (!cornerDrive) {
        const int cd = centerDistance(bare);
        drive = driveBase + cd * cd - kingGap * kingGap;
    } else {
        // A mate with a bishop needs a corner of the bishop's colour.
        const bool dark = (pos.bishops & darkSquares) != 0;
        const int c1 = dark ? 0 : 7, c2 = dark ? 63 : 56;
        const int d = std::min(squareDistance(bare, c1), squareDistance(bare, c2));
        drive = driveBase + d * d - kingGap * kingGap;
    }
    return blackBare ? pos.mater + drive : pos.mater - drive;
}

// Item I's features, written from its first parameter on. The item is a compile-time constant, so the call is
// direct and the feature operation inlines as if the call were written out with its offset.
template <std::size_t I>
void writeItemFeats(const MyPos& pos, int32_t* feats) {
    constexpr EvalItem item = evalItems[I];
    item.evalItemFeats(pos, feats + item.firstParam);
}

// Every item's features, in evaluation order.
template <std::size_t... I>
void writeItemFeats(const MyPos& pos, int32_t* feats, std::index_sequence<I...>) {
    (writeItemFeats<I>(pos, feats), ...);
}

} // namespace

void materialFeats(const MyPos& pos, int32_t* out) { out[0] = pos.mater; }

void redundanceFeats(const MyPos& pos, int32_t* out) {
    const uint64_t wb = pos.bishops & pos.white, bb = pos.bishops & blackPieces(pos);
    const int wPair = (wb & darkSquares) != 0 && (wb & lightSquares) != 0;
    const int bPair = (bb & darkSquares) != 0 && (bb & lightSquares) != 0;
    out[0] = wPair - bPair;
    out[1] = int((pos.rooks & pos.white) != 0) - int((pos.rooks & blackPieces(pos)) != 0);
}

void nrCorrectionFeats(const MyPos& pos, int32_t* out) {
    // Knights gain and rooks lose worth as the own pawns increase.
    auto corr = [&](uint64_t side) {
        const int p = popCount(pos.pawns & side), n = popCount(pos.knights & side), r = popCount(pos.rooks & side);
        return (p - 5) * (6 * n - 12 * r);
    };
    out[0] = corr(pos.white) - corr(blackPieces(pos));
}

void rookPawnFeats(const MyPos& pos, int32_t* out) {
    out[0] = popCount(pos.pawns & pos.white & edgeFiles) - popCount(pos.pawns & blackPieces(pos) & edgeFiles);
}

void kingSafeFeats(const MyPos& pos, int32_t* out) {
    const int b = popCount(pos.blKAttacs & pos.whAttacs);
    const int a = popCount(pos.whKAttacs & pos.blAttacs);
    out[0] = b * b - a * a;
}

void kingOpenFeats(const MyPos& pos, int32_t* out) {
    out[0] = kingOpenness(pos, pos.white, blackPieces(pos));
    out[1] = kingOpenness(pos, blackPieces(pos), pos.white);
}

void kingCenterFeats(const MyPos& pos, int32_t* out) {
    const uint64_t wh = pos.white, bl = blackPieces(pos);
    // A king on the middle files is worse off the more heavy pieces the enemy has; even without any it is -1.
    const int w = (pos.kings & wh & centerFiles) ? popCount(pos.rooks & bl) + 2 * popCount(pos.queens & bl) - 1 : 0;
    const int v = (pos.kings & bl & centerFiles) ? popCount(pos.rooks & wh) + 2 * popCount(pos.queens & wh) - 1 : 0;
    out[0] = w - v;
}

void lastLineFeats(const MyPos& pos, int32_t* out) {
    const uint64_t others = ~(pos.rooks | pos.kings);
    // Black minus White: undeveloped White pieces lower the entry, which the (positive) penalty weight scores.
    out[0] = popCount(blackPieces(pos) & others & rank(8)) - popCount(pos.white & others & rank(1));
}

void mobilityFeats(const MyPos& pos, int32_t* out) {
    const uint64_t wh = pos.white, bl = blackPieces(pos);
    // Each kind avoids its own pieces and the squares that cheaper enemy pieces attack.
    const uint64_t wAvoidN = wh | pos.blPAttacs;
    const uint64_t bAvoidN = bl | pos.whPAttacs;
    const uint64_t wAvoidR = wAvoidN | pos.blNAttacs | pos.blBAttacs;
    const uint64_t bAvoidR = bAvoidN | pos.whNAttacs | pos.whBAttacs;
    const uint64_t wAvoidQ = wAvoidR | pos.blRAttacs;
    const uint64_t bAvoidQ = bAvoidR | pos.whRAttacs;
    out[0] = popCount(pos.whNAttacs & ~wAvoidN) - popCount(pos.blNAttacs & ~bAvoidN);
    out[1] = popCount(pos.whBAttacs & ~wAvoidN) - popCount(pos.blBAttacs & ~bAvoidN);
    out[2] = popCount(pos.whRAttacs & ~wAvoidR) - popCount(pos.blRAttacs & ~bAvoidR);
    out[3] = popCount(pos.whQAttacs & ~wAvoidQ) - popCount(pos.blQAttacs & ~bAvoidQ);
}

void centerFeats(const MyPos& pos, int32_t* out) {
    out[0] = popCount(pos.whAttacs & centerSquares) - popCount(pos.blAttacs & centerSquares);
}

void passPawnsFeats(const MyPos& pos, int32_t* out) {
    const uint64_t wP = pos.pawns & pos.white, bP = pos.pawns & blackPieces(pos);
    uint64_t whitePassed = 0, blackPassed = 0;
    for (uint64_t b = bP; b != 0; b &= b - 1) {
        const int s = lsb(b);
        if ((passedMasks.black[s] & wP) == 0) blackPassed |= 1ULL << s;
    }
    for (uint64_t b = wP; b != 0; b &= b - 1) {
        const int s = lsb(b);
        if ((passedMasks.white[s] & bP) == 0) whitePassed |= 1ULL << s;
    }
    out[0] = popCount(whitePassed) - popCount(blackPassed);
    out[1] = popCount(whitePassed & rank(4)) - popCount(blackPassed & rank(5));
    out[2] = popCount(whitePassed & rank(5)) - popCount(blackPassed & rank(4));
    out[3] = popCount(whitePassed & rank(6)) - popCount(blackPassed & rank(3));
    out[4] = popCount(whitePassed & rank(7)) - popCount(blackPassed & rank(2));
}

const std::array<std::string_view, evalParamCount>& evalParamSpecs() {
    static const std::array<std::string_view, evalParamCount> names = [] {
        std::array<std::string_view, evalParamCount> n{};
        for (int i = 0; i < evalParamCount; ++i) n[i] = evalParams[i].name;
        return n;
    }();
    return names;
}

int evalParamIndex(std::string_view name) {
    for (int i = 0; i < evalParamCount; ++i)
        if (evalParams[i].name == name) return i;
    return -1;
}

double clampToRange(double lo, double hi, double v) {
    // Written with ordered comparisons so that NaN, which fails both, ends at lo.
    if (hi <= v) return lo > hi ? lo : hi;
    return lo <= v ? v : lo;
}

EvalState makeEvalState(std::span<const std::pair<std::string, double>> pairs) {
    std::array<double, evalParamCount> values{};
    for (int i = 0; i < evalParamCount; ++i) values[i] = evalParams[i].defaultValue;
    for (const auto& [name, value] : pairs) {
        const int i = evalParamIndex(name);
        if (i >= 0) values[i] = value;
    }
    EvalState st{std::vector<double>(evalParamCount), std::vector<int32_t>(evalParamCount)};
    for (int i = 0; i < evalParamCount; ++i) {
        const double v = clampToRange(evalParams[i].minValue, evalParams[i].maxValue, values[i]);
        st.paramValues[i] = v;
        st.paramWeights[i] = roundWeight(v);
    }
    return st;
}

const EvalState& defaultEvalState() {
    static const EvalState st = makeEvalState({});
    return st;
}

EvalResult allItemFeatures(const MyPos& pos, const EvalState& state) {
    EvalResult r{};
    int32_t* f = r.feats.data();
    writeItemFeats(pos, f, std::make_index_sequence<evalItemCount>{});
    uint32_t sum = 0;  // the sum wraps as 32-bit Int arithmetic does
    for (int i = 0; i < evalParamCount; ++i)
        sum += static_cast<uint32_t>(f[i]) * static_cast<uint32_t>(state.paramWeights[i]);
    r.score = static_cast<int32_t>(sum);
    return r;
}

int32_t finishScore(int32_t raw, Color side) {
    const int32_t clamped = std::clamp(raw, -mateBound, mateBound);
    // Nearest multiple of 4, halves upward: keeps every static score out of the mate range (|s| >= mateBound).
    const int32_t rounded = (clamped + 2) & ~3;
    return side == White ? rounded : -rounded;
}

EvalResult evalPosition(const MyPos& pos, Color side, const EvalState& state) {
    const uint64_t wPawns = pos.pawns & pos.white;
    const uint64_t bPawns = pos.pawns & blackPieces(pos);
    if (wPawns != 0 && bPawns != 0) {
        EvalResult r = allItemFeatures(pos, state);
        r.score = finishScore(r.score, side);
        return r;
    }
    if (pos.pawns != 0) {
        const bool whiteLacks = wPawns == 0;
        EvalResult r = allItemFeatures(pos, state);
        const bool favoursPawnless = whiteLacks ? r.score > 0 : r.score < 0;
        if (favoursPawnless && lacksMatingMaterial(pos, whiteLacks ? pos.white : blackPieces(pos)))
            return EvalResult{0, EvalFeatures{}};
        r.score = finishScore(r.score, side);
        return r;
    }
    return EvalResult{finishScore(pawnlessRaw(pos, state), side), EvalFeatures{}};
}
