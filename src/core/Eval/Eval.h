#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Struct/Struct.h"

// Evaluation parameters in use: values and, of the same length, the values rounded half to even.
struct EvalState {
    std::vector<double> paramValues;
    std::vector<int32_t> paramWeights;
    bool operator==(const EvalState&) const = default;
};

// A parameter value rounded to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4);
// values beyond the 32-bit range saturate, NaN gives 0.
int32_t roundWeight(double v);

// Number of evaluation parameters; also the length of every feature list.
inline constexpr int evalParamCount = 20;
// A position caches the features of its evaluation in MyPos::staticFeats, sized in Struct, below
// this header: a new evaluation term must grow that array too, or the cache is written past its end.
static_assert(evalParamCount == maxStaticFeats, "MyPos::staticFeats must hold one feature per evaluation parameter");

// Features of one position, in the global parameter order.
using EvalFeatures = std::array<int32_t, evalParamCount>;

// One evaluation parameter: its name, default and bounds.
struct EvalParam {
    std::string_view name;
    double defaultValue;
    double minValue;
    double maxValue;
};

// The evalParamCount parameters in their global order (the items' lists concatenated in evaluation order).
inline constexpr std::array<EvalParam, evalParamCount> evalParams{{
    {"materialDiff", 1, 1, 1},
    {"bishopPair", 50, 0, 100},
    {"redundanceRook", -15, -50, 0},
    {"nrCorrection", 1, 0, 1},
    {"rookPawn", -15, -30, 0},
    {"kingSafe", 1, 0, 20},
    {"kingOpenOwn", -4, -20, 20},
    {"kingOpenAdv", 1, -20, 20},
    {"kingCenter", -12, -100, 20},
    {"lastLinePenalty", 3, -30, 80},
    {"mobilityKnight", 11, 0, 50},
    {"mobilityBishop", 8, 0, 50},
    {"mobilityRook", 9, 0, 50},
    {"mobilityQueen", 3, 0, 50},
    {"centerAttacs", 9, 0, 100},
    {"passPawnBonus", 10, 0, 100},
    {"passPawn4", 55, 0, 200},
    {"passPawn5", 95, 0, 300},
    {"passPawn6", 162, 0, 400},
    {"passPawn7", 374, 0, 500},
}};

// An evaluation item: its parameters (a slice of evalParams) and its feature operation, which writes one
// feature per parameter to out, each a White-minus-Black quantity independent of the side to move.
struct EvalItem {
    std::string_view name;
    int firstParam;
    int paramCount;
    void (*evalItemFeats)(const MyPos& pos, int32_t* out);

    // The item's parameter list. Kept, not called: nothing asks an item for its parameters.
    std::span<const EvalParam> evalItemParams() const {
        return std::span<const EvalParam>(evalParams).subspan(firstParam, paramCount);
    }
};

// Number of evaluation items.
inline constexpr int evalItemCount = 11;

// Feature operations of the evalItemCount items.
void materialFeats(const MyPos& pos, int32_t* out);
void redundanceFeats(const MyPos& pos, int32_t* out);
void nrCorrectionFeats(const MyPos& pos, int32_t* out);
void rookPawnFeats(const MyPos& pos, int32_t* out);
void kingSafeFeats(const MyPos& pos, int32_t* out);
void kingOpenFeats(const MyPos& pos, int32_t* out);
void kingCenterFeats(const MyPos& pos, int32_t* out);
void lastLineFeats(const MyPos& pos, int32_t* out);
void mobilityFeats(const MyPos& pos, int32_t* out);
void centerFeats(const MyPos& pos, int32_t* out);
void passPawnsFeats(const MyPos& pos, int32_t* out);

// The items in evaluation order; this order fixes the order of parameters and features. Each item writes its
// features from its first parameter on (allItemFeatures takes the offsets from here).
inline constexpr std::array<EvalItem, evalItemCount> evalItems{{
    {"Material", 0, 1, materialFeats},
    {"Redundance", 1, 2, redundanceFeats},
    {"NRCorrection", 3, 1, nrCorrectionFeats},
    {"RookPawn", 4, 1, rookPawnFeats},
    {"KingSafe", 5, 1, kingSafeFeats},
    {"KingOpen", 6, 2, kingOpenFeats},
    {"KingCenter", 8, 1, kingCenterFeats},
    {"LastLine", 9, 1, lastLineFeats},
    {"Mobility", 10, 4, mobilityFeats},
    {"Center", 14, 1, centerFeats},
    {"PassPawns", 15, 5, passPawnsFeats},
}};

// The items' parameter slices follow each other without gap or overlap and end at evalParamCount, so the
// features they write fill an EvalFeatures exactly once. An entry left out of the table is empty and fails
// here too. (Its function is not compared with null: sanitizer builds cannot do that at compile time.)
constexpr bool evalItemsTileParams() {
    int next = 0;
    for (const EvalItem& item : evalItems) {
        if (item.paramCount < 1 || item.firstParam != next) return false;
        next += item.paramCount;
    }
    return next == evalParamCount;
}
static_assert(evalItemsTileParams(), "evalItems must cover the parameters 0 .. evalParamCount-1 in order");

// The evalParamCount parameter names in the global order (for the engine's start-up log).
const std::array<std::string_view, evalParamCount>& evalParamSpecs();

// Index of the parameter of that exact (case-sensitive) name, or -1.
int evalParamIndex(std::string_view name);

// Evaluation state from named values: defaults, later pairs win, unknown names ignored, clamped, weights rounded
// half to even.
EvalState makeEvalState(std::span<const std::pair<std::string, double>> pairs);

// The evaluation state of the built-in defaults.
const EvalState& defaultEvalState();

// Clamps a value to [lo, hi]; NaN gives lo.
double clampToRange(double lo, double hi, double v);

// A score (or weighted sum) and the features behind it.
struct EvalResult {
    int32_t score;
    EvalFeatures feats;
};

// Weighted sum of all item features (White's view, before clamping) and the features.
EvalResult allItemFeatures(const MyPos& pos, const EvalState& state);

// Clamps a raw White-view score to +-19745, rounds it to a multiple of 4 and turns it to the side to move.
int32_t finishScore(int32_t raw, Color side);

// Static score of a position from the side to move, with its features (all zero in the pawnless endgame rules).
EvalResult evalPosition(const MyPos& pos, Color side, const EvalState& state);
