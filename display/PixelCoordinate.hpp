// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The display's numeric arguments as whole pixels: rounded halves to even, and
// checked against the 16-bit signed range of coordinates and radii.

#include <cstdint>
#include <optional>

#include "common/Rounding.hpp"

namespace hm {

// round(value) when it is a 16-bit signed number; nothing when it is beyond that
// range or not a number at all (the caller raises overflow, error 6).
template <typename Real>
std::optional<std::int16_t> RoundToInt16(Real value) {
  const Real rounded = RoundHalfEven(value);
  if (!(rounded >= Real(-32768) && rounded <= Real(32767))) return std::nullopt;
  // Through double, which holds every whole number here exactly: an extended-
  // precision value would otherwise be converted by the slow x87 route.
  return static_cast<std::int16_t>(static_cast<double>(rounded));
}

// A coordinate argument as a pixel: round(value), plus origin (the graphics
// cursor's coordinate in the relative forms, else 0), when the result is a 16-bit
// signed number; nothing otherwise. Coordinates come as doubles, which round and
// add exactly as in extended precision wherever the sum can be a 16-bit number.
inline std::optional<std::int16_t> PixelCoordinate(double value, int origin) {
  return RoundToInt16(RoundHalfEven(value) + static_cast<double>(origin));
}

}  // namespace hm
