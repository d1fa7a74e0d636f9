#pragma once
// Integer primitives with the system's exact semantics: scores, counters and clock readings are 32-bit
// numbers that wrap around instead of overflowing, and divisions of negative numbers round down.

#include <cstdint>

// a + b, a - b and -a modulo 2^32, read back as signed 32-bit numbers.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// a / b rounded towards minus infinity (b != 0): -7 / 2 is -4, not -3.
constexpr int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
