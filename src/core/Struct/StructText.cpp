/*
 * Builds the text forms of the core value types. showsPrec writes a value at a given precedence
 * and appends a tail, show writes at precedence 0 with an empty tail, and showList writes a
 * bracketed, comma-separated list. Board and position records print their fields by name in
 * declaration order, with 64-bit words in unsigned decimal. A form that contains spaces is put in
 * parentheses only when the precedence is 11 or more.
 */
#include "Struct/StructText.h"
#include "Struct/StructTextExtras.h"

namespace {

// The tail always follows the closing parenthesis, so a caller can chain texts without a second
// concatenation.
std::string paren(bool enclose, const std::string& body, const std::string& tail) {
    return enclose ? "(" + body + ")" + tail : body + tail;
}

// Each element is written at precedence 0 with an empty tail, so list elements are never put in
// parentheses. An empty span gives "[]" plus tail, and moves e2e4 and d7d5 give "[e2e4,d7d5]".
template <class T> std::string listOf(std::span<const T> xs, const std::string& tail) {
    std::string s = "[";
    for (size_t i = 0; i < xs.size(); ++i) {
        if (i > 0) s += ',';
        s += showsPrec(0, xs[i], "");
    }
    return s + "]" + tail;
}

// Only the first count entries are written, each as "(dir,line)" with no spaces. The line board is
// written in unsigned decimal.
std::string pinDirsText(const PinDirs& pd) {
    std::string s = "[";
    for (int i = 0; i < pd.count; ++i) {
        if (i > 0) s += ',';
        s += '(';
        s += std::to_string(pd.items[i].dir);
        s += ',';
        s += std::to_string(pd.items[i].line);
        s += ')';
    }
    return s + "]";
}

// Shared by the BPos form and the basicPos field of MyPos, so a nested board is written without
// parentheses whatever the outer precedence.
std::string bposBody(const BPos& b) {
    return "BPos {bpblack = " + std::to_string(b.bpblack) + ", bpslide = " + std::to_string(b.bpslide) +
           ", bpkkrq = " + std::to_string(b.bpkkrq) + ", bpdiag = " + std::to_string(b.bpdiag) +
           ", bpepcas = " + std::to_string(b.bpepcas) + "}";
}

}  // namespace

std::string showsPrec(int, Color c, const std::string& tail) { return (c == White ? whiteStr : blackStr) + tail; }

std::string showsPrec(int, Piece p, const std::string& tail) {
    // Names are indexed by pieceIdx, so their order must match the Piece enum from Pawn 0 to King
    // 5.
    static constexpr const char* names[] = {"Pawn", "Knight", "Bishop", "Rook", "Queen", "King"};
    return names[pieceIdx(p)] + tail;
}

// "Empty" has no spaces and is never enclosed. At precedence 11, a white queen gives "(Busy White
// Queen)".
std::string showsPrec(int prec, const SquareContent& sc, const std::string& tail) {
    if (!sc.busy) return "Empty" + tail;
    return paren(prec >= 11, "Busy " + show(sc.color) + " " + show(sc.piece), tail);
}

std::string showsPrec(int prec, const BPos& b, const std::string& tail) { return paren(prec >= 11, bposBody(b), tail); }

// Only the first staticFeatCount features are written. The count itself and the scored flag get no
// field in the text.
std::string showsPrec(int prec, const MyPos& p, const std::string& tail) {
    auto w = [](uint64_t x) { return std::to_string(x); };
    std::string feats = "[";
    for (int i = 0; i < p.staticFeatCount; ++i) {
        if (i > 0) feats += ',';
        feats += std::to_string(p.staticFeats[i]);
    }
    feats += "]";
    const std::string body =
        "MyPos {basicPos = " + bposBody(p.basicPos) + ", zobkey = " + w(p.zobkey) +
        ", mater = " + std::to_string(p.mater) + ", white = " + w(p.white) + ", occup = " + w(p.occup) +
        ", kings = " + w(p.kings) + ", pawns = " + w(p.pawns) + ", queens = " + w(p.queens) +
        ", rooks = " + w(p.rooks) + ", bishops = " + w(p.bishops) + ", knights = " + w(p.knights) +
        ", whAttacs = " + w(p.whAttacs) + ", blAttacs = " + w(p.blAttacs) + ", check = " + w(p.check) +
        ", whPAttacs = " + w(p.whPAttacs) + ", whNAttacs = " + w(p.whNAttacs) + ", whBAttacs = " + w(p.whBAttacs) +
        ", whRAttacs = " + w(p.whRAttacs) + ", whQAttacs = " + w(p.whQAttacs) + ", whKAttacs = " + w(p.whKAttacs) +
        ", blPAttacs = " + w(p.blPAttacs) + ", blNAttacs = " + w(p.blNAttacs) + ", blBAttacs = " + w(p.blBAttacs) +
        ", blRAttacs = " + w(p.blRAttacs) + ", blQAttacs = " + w(p.blQAttacs) + ", blKAttacs = " + w(p.blKAttacs) +
        ", pinned = " + w(p.pinned) + ", wpindirs = " + pinDirsText(p.wpindirs) +
        ", bpindirs = " + pinDirsText(p.bpindirs) + ", staticScore = " + std::to_string(p.staticScore) +
        ", staticFeats = " + feats + ", realMove = " + (p.realMove ? "True" : "False") + "}";
    return paren(prec >= 11, body, tail);
}

// A move is never enclosed, whatever the precedence.
std::string showsPrec(int, Move m, const std::string& tail) { return showMove(m) + tail; }

// Precedence 0 never reaches the paren threshold of 11, so show output is never enclosed.
std::string show(Color c) { return showsPrec(0, c, ""); }
std::string show(Piece p) { return showsPrec(0, p, ""); }
std::string show(const SquareContent& sc) { return showsPrec(0, sc, ""); }
std::string show(const BPos& b) { return showsPrec(0, b, ""); }
std::string show(const MyPos& p) { return showsPrec(0, p, ""); }
// Goes straight to showMove, which gives the same text as showsPrec because moves are never
// enclosed.
std::string show(Move m) { return showMove(m); }

std::string showList(std::span<const Color> xs, const std::string& tail) { return listOf(xs, tail); }
std::string showList(std::span<const Piece> xs, const std::string& tail) { return listOf(xs, tail); }
std::string showList(std::span<const SquareContent> xs, const std::string& tail) { return listOf(xs, tail); }
std::string showList(std::span<const BPos> xs, const std::string& tail) { return listOf(xs, tail); }
std::string showList(std::span<const MyPos> xs, const std::string& tail) { return listOf(xs, tail); }
std::string showList(std::span<const Move> xs, const std::string& tail) { return listOf(xs, tail); }
