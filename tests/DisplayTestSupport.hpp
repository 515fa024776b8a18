// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shared helpers of the display tests: a Screen that records what it is asked,
// and small-region pixel listings for exact per-pixel assertions.

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/Display.hpp"
#include "common/RunTimeError.hpp"
#include "platform/Screen.hpp"

namespace hm::display_test {

class FakeScreen : public Screen {
 public:
  bool offersMode9 = true;
  int enterCalls = 0;
  int showCalls = 0;
  int returnCalls = 0;
  Palette lastPalette;
  const Picture* lastPicture = nullptr;

  bool EnterMode9() override {
    ++enterCalls;
    return offersMode9;
  }
  void Show(const Picture& picture, const Palette& palette) override {
    ++showCalls;
    lastPicture = &picture;
    lastPalette = palette;
  }
  void ReturnToTextMode() override { ++returnCalls; }
};

class CountingBell : public Bell {
 public:
  int rings = 0;
  void RingBell() override { ++rings; }
};

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// The pixels of the given colour within the rectangle [x0, x1] x [y0, y1].
inline PointSet PixelsOfColour(const Picture& picture, int colour, int x0, int y0, int x1, int y1) {
  PointSet points;
  for (int y = std::max(y0, 0); y <= std::min(y1, kPictureHeight - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, kPictureWidth - 1); ++x)
      if (picture.At(x, y) == colour) points.insert({x, y});
  return points;
}

// Every pixel of the picture that is not colour 0.
inline PointSet LitPixels(const Picture& picture) {
  PointSet points;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      if (picture.At(x, y) != 0) points.insert({x, y});
  return points;
}

// The points with their mirror images in both axes, moved to the centre.
inline PointSet Mirrored(const std::vector<Point>& quarter, int cx, int cy) {
  PointSet points;
  for (auto [dx, dy] : quarter)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) points.insert({cx + sx * dx, cy + sy * dy});
  return points;
}

inline PointSet Shifted(const std::vector<Point>& offsets, int cx, int cy) {
  PointSet points;
  for (auto [dx, dy] : offsets) points.insert({cx + dx, cy + dy});
  return points;
}

// The pixels of a line between two ends on the picture, computed from the ends
// alone (Bresenham from the left end, the tie stepping the minor coordinate).
inline PointSet LinePixels(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const int dx = x2 - x1, dy = y2 > y1 ? y2 - y1 : y1 - y2, sy = y1 < y2 ? 1 : -1;
  PointSet points{{x1, y1}};
  int x = x1, y = y1;
  if (dx >= dy) {
    for (int i = 0, e = 2 * dy - dx; i < dx; ++i) {
      if (e >= 0) {
        y += sy;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      points.insert({++x, y});
    }
  } else {
    for (int i = 0, e = 2 * dx - dy; i < dy; ++i) {
      if (e >= 0) {
        ++x;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      points.insert({x, y += sy});
    }
  }
  return points;
}

struct Segment {
  int x1, y1, x2, y2;
};

inline PointSet SegmentPixels(const std::vector<Segment>& segments) {
  PointSet points;
  for (const Segment& s : segments) points.merge(LinePixels(s.x1, s.y1, s.x2, s.y2));
  return points;
}

// The run-time error number a call raises, 0 when it raises none.
template <typename Call>
int ErrorOf(Call&& call) {
  try {
    call();
  } catch (const RunTimeError& error) {
    return error.Number();
  }
  return 0;
}

// A display already in mode 9, as every graphics test starts (a fixture, so that
// gtest keeps the picture off the stack).
struct GraphicsDisplay : ::testing::Test {
  FakeScreen screen;
  CountingBell bell;
  Display display{screen, &bell};
  GraphicsDisplay() { display.SetScreenMode(9); }
};

}  // namespace hm::display_test
