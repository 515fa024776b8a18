#pragma once
// Rounding of the display's numeric arguments to whole pixels: to the nearest
// whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5
// gives -2). Written out rather than taken from the floating-point unit's current
// rounding mode, so that nothing else in the program can change it.

#include <cmath>
#include <cstdint>
#include <optional>

namespace hm {

// The whole number nearest to value, halves to even. Not finite in, not finite out.
template <typename Real>
Real RoundHalfEven(Real value) {
  if (!std::isfinite(value)) return value;
  const Real lower = std::floor(value);
  const Real fraction = value - lower;  // exact: both share the same binary range
  if (fraction > Real(0.5)) return lower + 1;
  if (fraction < Real(0.5)) return lower;
  const Real half = lower * Real(0.5);  // exact
  return std::floor(half) == half ? lower : lower + 1;
}

// round(value) when it is a 16-bit signed number; nothing when it is beyond that
// range or not a number at all (the caller raises overflow, error 6).
template <typename Real>
std::optional<std::int16_t> RoundToInt16(Real value) {
  const Real rounded = RoundHalfEven(value);
  if (!std::isfinite(rounded) || rounded < Real(-32768) || rounded > Real(32767)) return std::nullopt;
  // Through double, which holds every whole number here exactly: an extended-
  // precision value would otherwise be converted by the slow x87 route.
  return static_cast<std::int16_t>(static_cast<double>(rounded));
}

}  // namespace hm

namespace hm {

// A coordinate argument as a pixel: round(value), plus origin (the graphics
// cursor's coordinate in the relative forms, else 0), when the result is a 16-bit
// signed number; nothing otherwise.
inline std::optional<std::int16_t> PixelCoordinate(long double value, int origin) {
  const long double rounded = RoundHalfEven(value);
  if (!std::isfinite(rounded)) return std::nullopt;
  return RoundToInt16(rounded + origin);
}

}  // namespace hm
