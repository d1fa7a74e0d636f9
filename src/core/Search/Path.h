#pragma once
// Scored lines of the search: the moves of a line as a shared persistent list, the origin text of a
// line as a composition that is flattened only when printed, and the arithmetic the search does on
// lines as if they were numbers. The rest of the line arithmetic, which only the tests use, is in
// Search/PathExtras.h.
//
// Lines are built at every node, so nothing here copies a move list or a text: prepending a move or
// composing an origin takes one pooled cell and shares everything else. Cells are reference counted
// and recycled per thread; a line belongs to the thread that built it.

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Struct/Scores.h"
#include "Struct/Struct.h"

namespace path_detail {
struct SeqCell;
struct OrigCell;
}  // namespace path_detail

// The moves of a line, first move first: an immutable list whose tails are shared between lines.
class Seq {
public:
    Seq() = default;
    // The list of the given moves, in order. Tests only.
    explicit Seq(std::span<const Move> moves);
    Seq(const Seq& o) noexcept;
    Seq(Seq&& o) noexcept : cell_(o.cell_) { o.cell_ = nullptr; }
    Seq& operator=(const Seq& o) noexcept;
    Seq& operator=(Seq&& o) noexcept;
    ~Seq();

    // m followed by tail.
    static Seq cons(Move m, const Seq& tail);
    bool empty() const { return cell_ == nullptr; }
    // Number of moves.
    int size() const;
    // First move; the list must not be empty.
    Move front() const;
    // The list without its first move (empty stays empty). Tests only.
    Seq tail() const;
    // The moves in order.
    std::vector<Move> toVector() const;
    // Moves compared one by one. Tests only.
    bool operator==(const Seq& o) const;

private:
    explicit Seq(path_detail::SeqCell* c) : cell_(c) {}
    path_detail::SeqCell* cell_ = nullptr;
};

// Origin text of a line: a fixed label, a label followed by a decimal number, or a composition of
// other origins. Composing never builds text; origText flattens it.
class Orig {
public:
    Orig() = default;
    // A fixed label; the text must outlive the program (a literal).
    static Orig label(const char* text);
    // A fixed label directly followed by the decimal text of n ("static: " -35).
    static Orig labelNum(const char* text, int32_t n);
    // a + " + " + b: the origin of a sum or difference.
    static Orig plus(const Orig& a, const Orig& b);
    // "onlyScore from " + a.
    static Orig onlyScoreFrom(const Orig& a);
    // "(" + a + ") <+> (" + b + ")": line a given the score of line b.
    static Orig combine(const Orig& a, const Orig& b);

    Orig(const Orig& o) noexcept;
    Orig(Orig&& o) noexcept;
    Orig& operator=(const Orig& o) noexcept;
    Orig& operator=(Orig&& o) noexcept;
    ~Orig();

    friend std::string origText(const Orig& o);
    friend void appendOrigText(const Orig& o, std::string& out);

private:
    enum Kind : uint8_t { None, Label, LabelNum, Composite };
    Kind kind_ = None;
    int32_t num_ = 0;
    union {
        const char* label_ = nullptr;
        path_detail::OrigCell* cell_;
    };
    void release() noexcept;
    static Orig composite(uint8_t op, const Orig& a, const Orig& b);
};

// The flattened origin text.
std::string origText(const Orig& o);
// Appends the flattened origin text to out.
void appendOrigText(const Orig& o, std::string& out);

// A scored line: score for the side to move at the node that holds it, the depth it was searched
// to, its moves and where the score came from.
struct Path {
    int32_t pathScore = 0;
    int32_t pathDepth = 0;
    Seq pathMoves;
    Orig pathOrig;
};

// Lines compare by score alone; two different lines with the same score are equal.
inline bool operator==(const Path& a, const Path& b) { return a.pathScore == b.pathScore; }
inline std::strong_ordering operator<=>(const Path& a, const Path& b) { return a.pathScore <=> b.pathScore; }

// The line with its score negated (32-bit wrap); everything else kept. The search negates each
// child's line into its parent's view: a line it no longer needs is negated in place, without a copy.
Path operator-(const Path& a);
Path operator-(Path&& a);
// a - n and a + n for a plain number n: the difference and the sum (Search/PathExtras.h) with the line
// pathFromInteger(n).
Path operator-(const Path& a, int32_t n);
Path operator+(const Path& a, int32_t n);

// Score of p, depth 0, no moves, origin "onlyScore from " + p's origin.
Path onlyScore(const Path& p);

// Score at or beyond the mate bound either way.
constexpr bool isMateScore(int32_t s) { return s >= mateBound || s <= -mateBound; }
// A mate score moved towards zero by the distance d; other scores unchanged.
constexpr int32_t mateDistanceAdjust(int32_t s, int32_t d) {
    return s >= mateBound ? s - d : s <= -mateBound ? s + d : s;
}

// "Path {pathScore = .., pathDepth = .., pathMoves = Seq {unseq = [..]}, pathOrig = \"..\"}".
std::string pathText(const Path& p);
// Text of a move list as it appears inside a line: "Seq {unseq = [e2e4,e7e5]}".
std::string seqText(const Seq& s);
