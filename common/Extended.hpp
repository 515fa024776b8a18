// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Extended: the system's extended-precision real, the type of every number read
// from a text (ParseNumber, the line editor's items) and of the numeric variables
// that macros refer to. Number conversion and macro arithmetic are defined on the
// x87's extended format, whose mantissa has 64 bits: the powers of ten up to 10^18
// and every 18-digit mantissa are exact in it, and a referenced number is rounded
// from it. Where long double is that format (x86) it is long double itself;
// elsewhere (the browser's wasm has a 113-bit long double) it is SoftExtended,
// the same arithmetic in software, so code that uses it keeps to ordinary
// arithmetic, comparisons, casts and the <cmath> functions SoftExtended offers.

#include <limits>
#include <type_traits>

#include "common/SoftExtended.hpp"

namespace hm {

inline constexpr bool kLongDoubleIsExtended =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

using Extended = std::conditional_t<kLongDoubleIsExtended, long double, SoftExtended>;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must have the x87 extended format's arithmetic (64-bit mantissa): number conversion and "
              "macro arithmetic are defined on it");

}  // namespace hm
