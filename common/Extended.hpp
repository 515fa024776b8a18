#pragma once
// Extended: the system's extended-precision real, the type of every number read
// from a text (ParseNumber, the line editor's items) and of the numeric variables
// that macros refer to. Number conversion and macro arithmetic are defined on the
// x87's extended format, whose mantissa has 64 bits: the powers of ten up to 10^18
// and every 18-digit mantissa are exact in it, and a referenced number is rounded
// from it. A build where long double is another format (the 53-bit double of
// some targets, or a 113-bit quad) must supply the same arithmetic under this
// name, so code that uses it keeps to ordinary arithmetic, comparisons and casts.

#include <limits>

namespace hm {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 extended format (64-bit mantissa): number conversion and macro "
              "arithmetic are defined on it; supply that arithmetic for this target");

}  // namespace hm
