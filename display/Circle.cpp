// SPDX-License-Identifier: GPL-2.0-or-later
// DrawCircle: the outline of an ellipse corrected for the picture's tall pixels,
// whole or as an arc, around a centre that becomes the graphics cursor.

#include <cmath>
#include <numbers>

#include "common/Extended.hpp"
#include "common/Rounding.hpp"
#include "display/Display.hpp"
#include "display/Outline.hpp"
#include "display/PixelCoordinate.hpp"
#include "common/RunTimeError.hpp"

namespace hm {

namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;

// Which outline points an arc keeps.
//
// Angles are in radians, counted counter-clockwise as seen on the screen (y up)
// from the positive x axis, and are those of the ellipse's own parameter: the
// outline point at angle t is (a cos t, -b sin t) from the centre (screen y grows
// downward), so a quarter turn always ends on the vertical axis whatever the
// aspect. An outline pixel (dx, dy) has the angle atan2(-dy / b, dx / a), taken in
// 0 to 2 pi. The arc holds the pixels whose angle lies on the counter-clockwise
// way from the start angle to the end angle, both ends included:
//   start <= end: start <= angle <= end (an end of 2 pi includes angle 0);
//   start > end: the way passes angle 0: angle >= start or angle <= end.
// So 0 to 2 pi is the whole outline, pi/2 to pi its upper left quarter, and
// 3 pi/2 to pi/2 its right half. Equal angles keep only the pixels lying exactly
// at that angle (for 0, pi/2, pi and 3 pi/2 the one pixel on the axis).
// A negative angle stands for its absolute value and also draws the radius line
// from the centre to that end of the arc, the point (cx + round(a cos t),
// cy - round(b sin t)). An angle of magnitude above 2 pi, or not a number, is an
// illegal function call (error 5) and nothing changes. Giving only one of the two
// angles takes 0 or 2 pi for the other.
struct ArcRule {
  double start = 0.0;
  double end = kFullTurn;
  bool startLine = false;
  bool endLine = false;

  bool Contains(double angle) const {
    if (start <= end) return (angle >= start && angle <= end) || angle + kFullTurn <= end;
    return angle >= start || angle <= end;
  }
};

// The angle's magnitude, whether it asks for a radius line; error 5 out of range.
double ArcAngle(double angle, bool& radiusLine) {
  if (!(std::fabs(angle) <= kFullTurn)) RaiseRunTimeError(kIllegalFunctionCall);
  radiusLine = angle < 0.0;
  return std::fabs(angle);
}

double PixelAngle(std::int32_t dx, std::int32_t dy, std::int32_t a, std::int32_t b) {
  double angle = std::atan2(static_cast<double>(-dy) / b, static_cast<double>(dx) / a);
  if (angle < 0.0) angle += kFullTurn;
  return angle;
}

}  // namespace

void Display::DrawCircle(double x, double y, double radius, const CircleOptions& options) {
  RequireGraphicsMode();
  const bool isArc = options.startAngle.has_value() || options.endAngle.has_value();
  ArcRule arc;
  if (options.startAngle) arc.start = ArcAngle(*options.startAngle, arc.startLine);
  if (options.endAngle) arc.end = ArcAngle(*options.endAngle, arc.endLine);

  const auto cx = PixelCoordinate(x, options.relative ? graphicsCursor_.x : 0);
  const auto cy = PixelCoordinate(y, options.relative ? graphicsCursor_.y : 0);
  // A centre beyond the 16-bit range: nothing is drawn and the cursor stays.
  if (!cx || !cy) RaiseRunTimeError(kOverflow);
  graphicsCursor_ = GraphicsCursor{*cx, *cy};

  // The radii come from the radius itself, not rounded first; the product or the
  // quotient is formed at full precision and then rounded.
  const Extended r = radius;
  const Extended k = options.aspect ? static_cast<Extended>(*options.aspect) : static_cast<Extended>(kAspectRatio);
  Extended xRadius = 0, yRadius = 0;
  if (k < Extended(1)) {
    xRadius = r;
    yRadius = r * k;
  } else {
    yRadius = r;
    xRadius = r / k;
  }
  const auto a = RoundToInt16(xRadius);
  const auto b = RoundToInt16(yRadius);
  // A radius beyond the 16-bit range draws nothing; the cursor is at the centre.
  if (!a || !b) RaiseRunTimeError(kOverflow);

  const std::uint8_t colour = options.colour ? ColourNumber(*options.colour) : 15;
  const int centreX = *cx;
  const int centreY = *cy;
  if (!isArc) {
    canvas_.DrawOutline(centreX, centreY, *a, *b, colour);
    return;
  }
  const std::int32_t tracedA = TracedRadius(*a);
  const std::int32_t tracedB = TracedRadius(*b);
  const bool drawn = canvas_.DrawOutline(centreX, centreY, *a, *b, colour, [&](std::int32_t dx, std::int32_t dy) {
    return arc.Contains(PixelAngle(dx, dy, tracedA, tracedB));
  });
  if (!drawn) return;
  auto radiusLine = [&](double angle) {
    const int endX = centreX + static_cast<int>(RoundHalfEven(tracedA * std::cos(angle)));
    const int endY = centreY - static_cast<int>(RoundHalfEven(tracedB * std::sin(angle)));
    canvas_.DrawLine(centreX, centreY, endX, endY, colour);
  };
  if (arc.startLine) radiusLine(arc.start);
  if (arc.endLine) radiusLine(arc.end);
}

}  // namespace hm
