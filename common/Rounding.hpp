// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Rounding to a whole number, halves to the even neighbour (2.5 gives 2, 3.5
// gives 4, -2.5 gives -2): the one rounding of the system's numeric arguments,
// pixel coordinates and the numbers macros refer to alike. Written out rather
// than taken from the floating-point unit's current rounding mode, so that
// nothing else in the program can change it, and with ordinary arithmetic,
// comparisons and casts only, so that it serves any real type (float, double,
// Extended).

#include <cstdint>
#include <limits>

namespace hm {

namespace rounding_detail {

// RoundHalfEven for any real type, through a 64-bit integer.
template <typename Real>
Real ThroughInteger(Real value) {
  // From 2^63 on every float, double and extended real is whole; below it the
  // value truncates into 64 signed bits exactly.
  constexpr Real kWholeFrom = Real(9223372036854775808.0);
  if (!(value > -kWholeFrom && value < kWholeFrom) || value == Real(0)) return value;
  const auto whole = static_cast<std::int64_t>(value);  // toward zero
  const Real truncated = static_cast<Real>(whole);
  const Real fraction = value - truncated;  // exact, strictly between -1 and 1
  const bool odd = (whole & 1) != 0;
  if (fraction > Real(0.5) || (fraction == Real(0.5) && odd)) return truncated + Real(1);
  if (fraction < Real(-0.5) || (fraction == Real(-0.5) && odd)) return truncated - Real(1);
  return truncated;
}

}  // namespace rounding_detail

// The whole number nearest to value, halves to even. Infinities and NaN come
// back as they are, and so does zero (its sign included).
template <typename Real>
Real RoundHalfEven(Real value) {
  if constexpr (std::numeric_limits<Real>::digits > std::numeric_limits<double>::digits) {
    // A wider value that a double holds exactly (most are: coordinates come as
    // doubles) rounds as that double, to the same whole number; converting a
    // double to an integer is much faster than converting the x87's extended format.
    const double narrow = static_cast<double>(value);
    if (static_cast<Real>(narrow) == value) return static_cast<Real>(rounding_detail::ThroughInteger(narrow));
  }
  return rounding_detail::ThroughInteger(value);
}

}  // namespace hm
