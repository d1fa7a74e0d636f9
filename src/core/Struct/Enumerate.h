#pragma once
// Enumeration helpers over colours and pieces: index conversions, successors, ranges and progressions.
// Apart from the core types because no engine path needs them, only their tests do.

#include <vector>

#include "Struct/Struct.h"

// Number of pieces from lower to upper, 0 when lower comes after upper.
constexpr int pieceRangeSize(Piece lower, Piece upper) {
    return lower <= upper ? pieceIdx(upper) - pieceIdx(lower) + 1 : 0;
}
// The pieces from first to last in order, empty when first comes after last.
std::vector<Piece> pieceEnumHelper(Piece first, Piece last);

// Highest index of an enumeration.
template <class E> constexpr int enumLast();
template <> constexpr int enumLast<Color>() { return 1; }
template <> constexpr int enumLast<Piece>() { return 5; }

// Index of a colour or piece.
constexpr int fromEnum(Color c) { return static_cast<int>(c); }
constexpr int fromEnum(Piece p) { return static_cast<int>(p); }
// Value of an index; fails with the "toEnum{...}" text outside the enumeration.
template <class E> E toEnum(int i);
template <> Color toEnum<Color>(int i);
template <> Piece toEnum<Piece>(int i);
// Next and previous value; fail on the last and the first value.
Color succ(Color c);
Piece succ(Piece p);
Color pred(Color c);
Piece pred(Piece p);

// x and every later value.
template <class E> std::vector<E> enumFrom(E x) {
    std::vector<E> r;
    for (int i = fromEnum(x); i <= enumLast<E>(); ++i) r.push_back(static_cast<E>(i));
    return r;
}
// x to z in order, empty when x comes after z.
template <class E> std::vector<E> enumFromTo(E x, E z) {
    std::vector<E> r;
    for (int i = fromEnum(x); i <= fromEnum(z); ++i) r.push_back(static_cast<E>(i));
    return r;
}
// x, y, 2y - x, ... up to z, never passing it (upwards when y >= x, else downwards).
template <class E> std::vector<E> enumFromThenTo(E x, E y, E z) {
    std::vector<E> r;
    const int step = fromEnum(y) - fromEnum(x);
    const int stop = fromEnum(z);
    if (step >= 0) {
        if (fromEnum(x) > stop) return r;
        if (step == 0) {  // an endless progression of x; the enumeration is finite, so one round suffices
            r.push_back(x);
            return r;
        }
        for (int i = fromEnum(x); i <= stop; i += step) r.push_back(static_cast<E>(i));
    } else {
        for (int i = fromEnum(x); i >= stop; i += step) r.push_back(static_cast<E>(i));
    }
    return r;
}
// x, y, 2y - x, ... up to the last value (y >= x) or down to the first value (y < x).
template <class E> std::vector<E> enumFromThen(E x, E y) {
    return enumFromThenTo(x, y, fromEnum(y) >= fromEnum(x) ? static_cast<E>(enumLast<E>()) : static_cast<E>(0));
}

// lower <= v <= upper.
template <class E> constexpr bool enumInRange(E lower, E upper, E v) { return lower <= v && v <= upper; }
// Number of values lower..upper, 0 when lower > upper.
template <class E> constexpr int enumRangeSize(E lower, E upper) {
    return lower <= upper ? fromEnum(upper) - fromEnum(lower) + 1 : 0;
}
// Offset of v in lower..upper; fails with "Error in array index" outside it.
template <class E> int enumIndex(E lower, E upper, E v) {
    if (!enumInRange(lower, upper, v)) fatalError("Error in array index");
    return fromEnum(v) - fromEnum(lower);
}
// Offset of v from lower, for lookups that made the range test already.
template <class E> constexpr int unsafeEnumIndex(E lower, E v) { return fromEnum(v) - fromEnum(lower); }

// y when x <= y, else x.
template <class E> constexpr E maximum(E x, E y) { return x <= y ? y : x; }
// x when x <= y, else y.
template <class E> constexpr E minimum(E x, E y) { return x <= y ? x : y; }
