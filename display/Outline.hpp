// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rasterisation of a circle's outline: an ellipse with whole-number x radius a
// and y radius b, traced with integer additions and comparisons only. The field
// widths are the drawing engine's own: a, b, M, K, A and B are 32-bit unsigned;
// E, P, Q, T1 and T2 are 32-bit signed and wrap around like machine registers
// (which only very flat ellipses make them do); divisions truncate.

#include <algorithm>
#include <cstdint>

#include "platform/Screen.hpp"

namespace hm {

// Larger radii have no room: K = 100 x 6554 x 6554 does not fit in 32 bits.
inline constexpr std::int32_t kMaxOutlineRadius = 6553;

namespace outline_detail {

constexpr std::int32_t Signed(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }
constexpr std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Once x reaches this, every mirrored point lies off the picture for any 16-bit
// centre (cx + x > 639 and cx - x < 0), and x never shrinks: tracing can stop
// there without changing a pixel. It bounds the first region, whose end test
// could otherwise be put off for very long by wrapped-around values.
inline constexpr std::int32_t kInvisibleReach = 32768 + kPictureWidth;

}  // namespace outline_detail

// The x and y radius that the outline is traced with: 0 counts as 1.
constexpr std::int32_t TracedRadius(std::int32_t radius) { return radius == 0 ? 1 : radius; }

// Traces the outline of radii a and b (rounded, 16-bit signed) and calls
// plot(dx, dy) with each point's displacement from the centre, four mirrored
// points per step (some twice where dx or dy is 0). A negative radius counts as
// an unsigned value of 32768 or more and, like a radius above kMaxOutlineRadius,
// draws nothing: the result is then false.
template <typename Plot>
bool TraceOutline(std::int32_t a, std::int32_t b, Plot&& plot) {
  using namespace outline_detail;
  if (a < 0 || b < 0) return false;
  const std::uint32_t ua = static_cast<std::uint32_t>(TracedRadius(a));
  const std::uint32_t ub = static_cast<std::uint32_t>(TracedRadius(b));
  const std::uint32_t m = std::max(ua, ub);
  if (m > static_cast<std::uint32_t>(kMaxOutlineRadius)) return false;
  const std::uint32_t k = 100 * m * m;
  const std::uint32_t ka = (k / ua) / ua;  // A
  const std::uint32_t kb = (k / ub) / ub;  // B
  // E follows A x^2 + B y^2 - K; P is 2 A x, Q is 2 B y; T1 is E's growth for one
  // step right, T2 its drop for one step down.
  std::int32_t x = 0;
  std::int32_t y = static_cast<std::int32_t>(ub);
  std::int32_t p = 0;
  std::int32_t q = Signed(2 * kb * ub);
  std::int32_t e = Signed(kb * ub * ub - k);
  auto plotFour = [&plot](std::int32_t px, std::int32_t py) {
    plot(px, py);
    plot(-px, py);
    plot(px, -py);
    plot(-px, -py);
  };

  // The flatter part, from the top of the outline toward its sides.
  do {
    plotFour(x, y);
    const std::int32_t t1 = Signed(Bits(p) + ka);
    const std::int32_t t2 = Signed(Bits(q) - kb);
    if (Signed(2 * Bits(e) + 2 * Bits(t1)) >= t2) {
      --y;
      e = Signed(Bits(e) - Bits(t2));
      q = Signed(Bits(t2) - kb);
    }
    ++x;
    e = Signed(Bits(e) + Bits(t1));
    p = Signed(Bits(t1) + ka);
    if (x >= kInvisibleReach) return true;
  } while (p < q);

  // The steeper part, down to the horizontal axis.
  do {
    plotFour(x, y);
    const std::int32_t t1 = Signed(Bits(p) + ka);
    const std::int32_t t2 = Signed(Bits(q) - kb);
    if (Signed(Bits(t1 / 2) + Bits(e)) <= t2) {
      ++x;
      e = Signed(Bits(e) + Bits(t1));
      p = Signed(Bits(t1) + ka);
    }
    --y;
    e = Signed(Bits(e) - Bits(t2));
    q = Signed(Bits(t2) - kb);
  } while (y >= 0 && x < kInvisibleReach);
  return true;
}

}  // namespace hm
