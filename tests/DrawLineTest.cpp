// SPDX-License-Identifier: GPL-2.0-or-later
// DrawLine: Bresenham rasterisation with both ends, and clipping to the picture
// in single precision with the clipped ends rounded halves to even.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/Display.hpp"
#include "tests/DisplayTestSupport.hpp"

namespace hm {
namespace {

using display_test::LitPixels;
using display_test::PointSet;

using DrawLineTest = display_test::GraphicsDisplay;

// Going through a set means the order of the written points and a point listed twice make no
// difference; only which pixels are lit is compared.
PointSet Points(const std::vector<display_test::Point>& points) { return PointSet(points.begin(), points.end()); }

// What a clipped line must equal once its ends are known.
PointSet Bresenham(int x1, int y1, int x2, int y2) { return display_test::LinePixels(x1, y1, x2, y2); }

// One line and the pixels it must light. The ends may lie off the picture, over the full range of
// std::int16_t, and an empty set in expected means that nothing may be drawn.
struct LineCase {
  const char* name;
  std::int16_t x1, y1, x2, y2;
  PointSet expected;
};

// Draws the case from each end in turn and expects the same pixels, so neither the stepping nor
// the clipping may depend on which end is given first.
void CheckBothDirections(Display& display, const LineCase& c) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (reversed ? " (reversed)" : ""));
    // Without the clear, the second pass could succeed on pixels left by the first.
    display.ClearScreen();
    if (reversed) {
      display.DrawLine(c.x2, c.y2, c.x1, c.y1, 13);
    } else {
      display.DrawLine(c.x1, c.y1, c.x2, c.y2, 13);
    }
    // This compares the shape in whatever colour it was lit, and the next check compares the
    // pixels of colour 13. Both must equal the same set, so a stray pixel in another colour is
    // caught as well.
    EXPECT_EQ(LitPixels(display.GetPicture()), c.expected);
    EXPECT_EQ(display_test::PixelsOfColour(display.GetPicture(), 13, 0, 0, 639, 349), c.expected);
  }
}

TEST_F(DrawLineTest, BresenhamOnThePicture) {
  // The first case pins down ties: at x 1 the line lies at y 0.5 and (1, 1) is expected, and at x
  // 3 it lies at 1.5 and (3, 2) is expected. A tie goes to the larger y, in both directions.
  const LineCase cases[] = {
      {"shallow (10, 5)", 0, 0, 10, 5,
       Points({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 5}})},
      {"shallow (10, 3)", 0, 0, 10, 3,
       Points({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}})},
      {"steep upward", 5, 10, 7, 4, Points({{5, 10}, {5, 9}, {6, 8}, {6, 7}, {6, 6}, {7, 5}, {7, 4}})},
      {"diagonal", 3, 3, 0, 6, Points({{0, 6}, {1, 5}, {2, 4}, {3, 3}})},
      {"single pixel", 639, 349, 639, 349, Points({{639, 349}})},
      {"vertical", 110, 18, 110, 22, Points({{110, 18}, {110, 19}, {110, 20}, {110, 21}, {110, 22}})},
      {"horizontal run", 636, 7, 639, 7, Points({{636, 7}, {637, 7}, {638, 7}, {639, 7}})},
  };
  for (const LineCase& c : cases) CheckBothDirections(display, c);
}

TEST_F(DrawLineTest, ColourIsMaskedAndReplacesThePixel) {
  display.SetPixel(5, 5, 9);
  display.DrawLine(0, 5, 10, 5, 17);
  // 17 AND 15 is 1, and x 0 to 10 makes 11 pixels. Combining by XOR would turn the 9 at (5, 5)
  // into 8 and leave only 10 of them.
  EXPECT_EQ(display_test::PixelsOfColour(display.GetPicture(), 1, 0, 0, 639, 349).size(), 11u);
}

TEST_F(DrawLineTest, LinesLeavingThePictureAreClipped) {
  // Each line is level, vertical or at 45 degrees, so it meets the border at whole coordinates and
  // rounding plays no part. The far ends lie 65535 apart, which a 16-bit difference cannot hold.
  const LineCase cases[] = {
      // y = x + 10 meets x 0 at y 10.
      {"leaves to the left", -10, 0, 10, 20, Bresenham(0, 10, 10, 20)},
      // y = x - 630 meets x 639 at y 9.
      {"leaves to the right", 630, 0, 650, 20, Bresenham(630, 0, 639, 9)},
      // y = x - 10 meets y 0 at x 10.
      {"leaves upward", 5, -5, 15, 5, Bresenham(10, 0, 15, 5)},
      // y = x + 340 meets y 349 at x 9.
      {"leaves downward", 5, 345, 15, 355, Bresenham(5, 345, 9, 349)},
      {"crosses the whole picture", -100, 175, 800, 175, Bresenham(0, 175, 639, 175)},
      {"through two sides", -20, -10, 20, 30, Bresenham(0, 10, 20, 30)},  // left gives (0, 10), inside
      {"corner to corner beyond", -10, -10, 700, 700, Bresenham(0, 0, 349, 349)},
      {"vertical clamped", 600, -5000, 600, 5000, Bresenham(600, 0, 600, 349)},
      {"vertical from inside", 0, 340, 0, 400, Bresenham(0, 340, 0, 349)},
      {"left end off, line on row 45", 700, 45, 400, 45, Bresenham(400, 45, 639, 45)},
      {"far ends", -32768, -32768, 32767, 32767, Bresenham(0, 0, 349, 349)},
  };
  for (const LineCase& c : cases) CheckBothDirections(display, c);
}

TEST_F(DrawLineTest, ClippedEndsRoundHalvesToEven) {
  // Two roundings down and one up are needed to tell the rule apart: rounding halves up would send
  // 2.5 to 3, and rounding them down would send 3.5 to 3. The line is then stepped between the
  // rounded ends, so (-1, 0) to (1, 1) becomes (0, 0) to (1, 1).
  const LineCase cases[] = {
      {"0.5 rounds down to 0", -1, 0, 1, 1, Points({{0, 0}, {1, 1}})},
      {"2.5 rounds down to 2", -1, 2, 1, 3, Points({{0, 2}, {1, 3}})},
      {"3.5 rounds up to 4", -1, 4, 1, 3, Points({{0, 4}, {1, 3}})},
      // y = -2x + 1273 meets x 639 at y -5, then y 0 at x 636.5.
      {"x 636.5 rounds down to 636", 636, 1, 640, -7, Points({{636, 0}, {636, 1}})},
      {"through a corner", 636, 0, 641, -5, Points({{636, 0}})},  // y = -x + 636 meets y 0 at x 636
      {"right edge halves", 638, 1, 640, 0, Points({{638, 1}, {639, 0}})},  // y(639) = 0.5 -> 0
  };
  for (const LineCase& c : cases) CheckBothDirections(display, c);
}

TEST_F(DrawLineTest, LinesWhollyOutsideDrawNothing) {
  // The line past a corner is the hard one. Its ends are not beyond the same side, but y = -x - 5
  // meets x 0 at y -5 and y 0 at x -5, so it can only be rejected after working out where it
  // crosses.
  const LineCase cases[] = {
      {"left", -10, 0, -1, 349, {}},    {"right", 640, 0, 700, 349, {}},   {"above", 0, -1, 639, -1, {}},
      {"below", 0, 350, 639, 400, {}},  {"past a corner", -10, 5, 5, -10, {}},
      {"vertical beside", -1, -100, -1, 500, {}},
  };
  for (const LineCase& c : cases) CheckBothDirections(display, c);
}

TEST_F(DrawLineTest, ApplicationRectanglesKeepTheirCorners) {
  display.DrawLine(300, 320, 0, 320, 15);
  display.DrawLine(0, 320, 0, 20, 15);
  display.DrawLine(0, 20, 300, 20, 15);
  display.DrawLine(300, 20, 300, 320, 15);
  const PointSet lit = LitPixels(display.GetPicture());
  // The two level sides have 301 pixels each, and the upright ones add 299 each because their ends
  // are already lit as corners: 1200 in all. A side that stopped one pixel short at a corner would
  // still pass here if its neighbour lit that corner.
  EXPECT_EQ(lit.size(), 2u * 301 + 2u * 299);
  for (display_test::Point corner : {display_test::Point{0, 20}, {300, 20}, {0, 320}, {300, 320}}) EXPECT_TRUE(lit.count(corner));
}

}  // namespace
}  // namespace hm
