#pragma once
// The program's extended real: a 64-bit mantissa and a 15-bit exponent, every
// operation rounded to nearest, ties to even. Where the compiler's long double is
// that format (the x87's, on x86) it is long double itself; elsewhere (wasm's
// long double has a 113-bit mantissa) it is the same arithmetic in software, so
// number conversion, drawing and playing give the same results everywhere.

#include <limits>
#include <type_traits>

#include "common/SoftExtended.hpp"

namespace hm {

inline constexpr bool kLongDoubleIsExtended =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

using Extended = std::conditional_t<kLongDoubleIsExtended, long double, SoftExtended>;

static_assert(std::numeric_limits<Extended>::digits == 64, "the extended real has a 64-bit mantissa");

}  // namespace hm
