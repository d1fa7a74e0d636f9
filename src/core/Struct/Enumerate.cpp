/*
 * Checked conversions and steps over colours and pieces. toEnum, succ and pred stop with a fatal
 * error when an index or a step leaves the enumeration, and they check the range against the
 * highest index from enumLast.
 */
#include "Struct/Enumerate.h"

#include <string>

std::vector<Piece> pieceEnumHelper(Piece first, Piece last) { return enumFromTo(first, last); }

namespace {

// For example, toEnum<Piece>(7) reports tag (7) outside of the range (0,5).
[[noreturn]] void toEnumError(const char* type, int i, int last) {
    fatalError(std::string("toEnum{") + type + "}: tag (" + std::to_string(i) +
               ") is outside of enumeration's range (0," + std::to_string(last) + ")");
}

}  // namespace

template <> Color toEnum<Color>(int i) {
    if (i < 0 || i > enumLast<Color>()) toEnumError("Color", i, enumLast<Color>());
    return static_cast<Color>(i);
}

template <> Piece toEnum<Piece>(int i) {
    if (i < 0 || i > enumLast<Piece>()) toEnumError("Piece", i, enumLast<Piece>());
    return static_cast<Piece>(i);
}

// Colour has only the indices 0 and 1, so the one colour this accepts steps to Black, and pred
// steps to White.
Color succ(Color c) {
    if (c == Black) fatalError("succ{Color}: tried to take `succ' of last tag in enumeration");
    return Black;
}

Piece succ(Piece p) {
    if (p == King) fatalError("succ{Piece}: tried to take `succ' of last tag in enumeration");
    return static_cast<Piece>(pieceIdx(p) + 1);
}

Color pred(Color c) {
    if (c == White) fatalError("pred{Color}: tried to take `pred' of first tag in enumeration");
    return White;
}

Piece pred(Piece p) {
    if (p == Pawn) fatalError("pred{Piece}: tried to take `pred' of first tag in enumeration");
    return static_cast<Piece>(pieceIdx(p) - 1);
}
