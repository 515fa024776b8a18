// SPDX-License-Identifier: GPL-2.0-or-later
// PlotPoint and DrawCircle: rounding, colours, the outline rasterisation, radius
// limits, arcs and the graphics cursor.

#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/Display.hpp"
#include "tests/DisplayTestSupport.hpp"

// The options are written with designated initializers naming only the fields a
// case sets; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace hm {
namespace {

using display_test::ErrorOf;
using display_test::FakeScreen;
using display_test::LitPixels;
using display_test::Mirrored;
using display_test::PointSet;
using display_test::Shifted;

using PointsCirclesTest = display_test::GraphicsDisplay;

// Draws on a Display with PlotPoint and DrawCircle and compares the lit pixels, their colours and
// the graphics cursor with values worked out by hand. Outlines are listed as offsets from the
// centre, which Mirrored or Shifted turn into the pixels expected on the picture. Errors are read
// as numbers through ErrorOf, where 0 stands for none. The cases of one test share one display, so
// picture, cursor and colours carry over unless a loop clears the screen or plots a point first.
TEST_F(PointsCirclesTest, PlotPointSetsColourFifteenAndMovesTheCursor) {
  display.SetColors(4, 0);
  display.DrawMacro("c14");
  display.PlotPoint(300, 320);
  EXPECT_EQ(LitPixels(display.GetPicture()), (PointSet{{300, 320}}));
  // Neither the foreground 4 from SetColors nor the 14 set in the macro reaches the point: without
  // a colour of its own it is drawn in 15.
  EXPECT_EQ(display.GetPicture().At(300, 320), 15);
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{300, 320}));
}

TEST_F(PointsCirclesTest, PlotPointRoundsHalvesToEven) {
  struct Case {
    double x, y;
    std::int16_t px, py;
  };
  // An exact half goes to the even neighbour, while 2.4999 and 2.5001 go to the nearest. 32767.4
  // and -32768.4 land on the ends of the sixteen-bit range, so the range has to be judged after
  // rounding.
  const Case cases[] = {{2.5, 3.5, 2, 4},     {-2.5, -3.5, -2, -4}, {0.5, 1.5, 0, 2},   {2.4999, 2.5001, 2, 3},
                        {-0.4, 10.6, 0, 11},   {32767.4, -32768.4, 32767, -32768},   {100, 200, 100, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    display.PlotPoint(c.x, c.y);
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{c.px, c.py}));
  }
}

TEST_F(PointsCirclesTest, PointsOffThePictureMoveTheCursorOnly) {
  display.PlotPoint(700, 45);
  EXPECT_TRUE(LitPixels(display.GetPicture()).empty());
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{700, 45}));
  // The macro starts from the cursor at x 700 and goes 300 left to 400. Of that line only x 400 to
  // 639 lies on the 640 pixels of a row.
  display.DrawMacro("l300;");
  PointSet row;
  for (int x = 400; x <= 639; ++x) row.insert({x, 45});
  EXPECT_EQ(LitPixels(display.GetPicture()), row);
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{400, 45}));
}

TEST_F(PointsCirclesTest, PlotPointForms) {
  struct Case {
    const char* name;
    PointOptions options;
    double x, y;
    int px, py, colour;
  };
  // A colour keeps its low four bits: 20 is 16 + 4 and gives 4, and -1 gives 15. Erasing means
  // colour 0, unless a colour is given, which then wins.
  const Case cases[] = {
      {"colour", {.colour = 20}, 10, 10, 10, 10, 4},
      {"negative colour", {.colour = -1}, 11, 10, 11, 10, 15},
      {"relative", {.relative = true}, -5.5, 2.5, 94, 52, 15},  // -6 and 2 from (100, 50)
      {"erase", {.erase = true}, 12, 10, 12, 10, 0},
      {"erase with a colour", {.colour = 3, .erase = true}, 13, 10, 13, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.PlotPoint(100, 50, {.colour = 9});
    // The target starts at 7, a colour no case expects, so that the 0 of the erase case can only
    // come from the call.
    display.SetPixel(static_cast<std::int16_t>(c.px), static_cast<std::int16_t>(c.py), 7);
    display.PlotPoint(c.x, c.y, c.options);
    EXPECT_EQ(display.GetPicture().At(c.px, c.py), c.colour);
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{static_cast<std::int16_t>(c.px), static_cast<std::int16_t>(c.py)}));
  }
}

TEST_F(PointsCirclesTest, CoordinatesBeyondSixteenBitsRaiseSixAndDrawNothing) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  // The relative cases start from the cursor at (20, 30): 20 + 32767 and 30 + 32767 are both past
  // 32767. -32768.6 rounds to -32769.
  const Case cases[] = {
      {"point x", [&] { display.PlotPoint(32767.5, 5); }},  // rounds to 32768
      {"point y", [&] { display.PlotPoint(5, -32768.6); }},
      {"point not a number", [&] { display.PlotPoint(std::numeric_limits<double>::quiet_NaN(), 5); }},
      {"relative point", [&] { display.PlotPoint(32767, 0, {.relative = true}); }},
      {"circle centre", [&] { display.DrawCircle(1e6, 20, 4); }},
      {"relative circle", [&] { display.DrawCircle(0, 32767, 4, {.relative = true}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.PlotPoint(20, 30, {.colour = 0});
    EXPECT_EQ(ErrorOf(c.call), 6);
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{20, 30}));
    EXPECT_TRUE(LitPixels(display.GetPicture()).empty());
  }
}

TEST_F(PointsCirclesTest, RadiusBeyondSixteenBitsRaisesSixWithTheCursorAtTheCentre) {
  // 32767.5 rounds to the even 32768. The centre is in range and is taken before the radius fails,
  // so the cursor has moved, unlike after a bad centre.
  EXPECT_EQ(ErrorOf([&] { display.DrawCircle(50, 60, 32767.5); }), 6);
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{50, 60}));
  EXPECT_EQ(ErrorOf([&] { display.DrawCircle(70, 80, 10, {.aspect = -1e6}); }), 6);  // y radius -1e7
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{70, 80}));
  EXPECT_TRUE(LitPixels(display.GetPicture()).empty());
}

TEST(PointsCirclesTextMode, BothRaiseFiveBeforeTheFirstModeSwitch) {
  FakeScreen screen;
  auto display = std::make_unique<Display>(screen);
  EXPECT_EQ(ErrorOf([&] { display->PlotPoint(10, 10); }), 5);
  EXPECT_EQ(ErrorOf([&] { display->DrawCircle(10, 10, 5); }), 5);
  EXPECT_EQ(ErrorOf([&] { display->DrawMacro(""); }), 5);
  EXPECT_TRUE(LitPixels(display->GetPicture()).empty());
}

TEST_F(PointsCirclesTest, OutlineShapes) {
  struct Case {
    const char* name;
    double radius;
    CircleOptions options;
    // Mirrored repeats these in all four quarters. A point on an axis counts for two pixels and
    // any other for four, so the six points of radius 4 make 2 * 2 + 4 * 4 = 20.
    std::vector<display_test::Point> quarter;  // dx >= 0, dy >= 0
    std::size_t pixels;
  };
  // Up to an aspect of 1 the radius is the x radius and the aspect scales y; above 1 it is the y
  // radius and x is divided. A zero radius still draws, as the four pixels next to the centre, and
  // -0.4 rounds to zero.
  const Case cases[] = {
      {"radius 4 (dots)", 4, {}, {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}}, 20},
      {"radius 6 (pegs)", 6, {}, {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 1}, {6, 0}}, 28},
      {"a = b = 4", 4, {.aspect = 1.0}, {{0, 4}, {1, 4}, {2, 3}, {3, 3}, {3, 2}, {4, 1}, {4, 0}}, 24},
      {"radius 0", 0, {}, {{0, 1}, {1, 0}}, 4},
      {"radius 1, a = b = 1", 1, {.aspect = 1.0}, {{0, 1}, {1, 0}}, 4},
      {"radius -0.4", -0.4, {}, {{0, 1}, {1, 0}}, 4},
      {"radius 3.5 rounds to 4", 3.5, {}, {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}}, 20},
      {"aspect 2: y radius 4, x radius 2", 4, {.aspect = 2.0}, {{0, 4}, {1, 3}, {2, 2}, {2, 1}, {2, 0}}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.ClearScreen();
    // Sets the macro colour to 14, so that an outline drawn in it would fail the check for 15.
    display.DrawMacro("c14");
    display.DrawCircle(85, 185, c.radius, c.options);
    const PointSet expected = Mirrored(c.quarter, 85, 185);
    EXPECT_EQ(expected.size(), c.pixels);
    EXPECT_EQ(display_test::PixelsOfColour(display.GetPicture(), 15, 0, 0, 639, 349), expected);
    EXPECT_EQ(LitPixels(display.GetPicture()).size(), c.pixels);
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{85, 185}));
  }
}

TEST_F(PointsCirclesTest, RadiusHalvesRoundToEven) {
  struct Case {
    double radius;
    double aspect;
    double whole;  // the radius drawing the same outline
  };
  const Case cases[] = {{2.5, 1.0, 2}, {3.5, 1.0, 4}, {4.5, 1.0, 4}, {5.5, 0.73, 6}, {-0.5, 0.73, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    display.ClearScreen();
    display.DrawCircle(100, 100, c.radius, {.aspect = c.aspect});
    const PointSet rounded = LitPixels(display.GetPicture());
    display.ClearScreen();
    display.DrawCircle(100, 100, c.whole, {.aspect = c.aspect});
    EXPECT_EQ(rounded, LitPixels(display.GetPicture()));
  }
}

TEST_F(PointsCirclesTest, ColourIsMaskedAndNeverTheForeground) {
  display.SetColors(4, 0);
  // 18 is 16 + 2, so the four pixels of a zero radius come out in 2, neither in the foreground 4
  // nor in the default 15.
  display.DrawCircle(50, 50, 0, {.colour = 18});
  EXPECT_EQ(display_test::PixelsOfColour(display.GetPicture(), 2, 0, 0, 639, 349), Mirrored({{0, 1}, {1, 0}}, 50, 50));
}

TEST_F(PointsCirclesTest, RadiusLimits) {
  struct Case {
    const char* name;
    double radius;
    double aspect;
    bool draws;
  };
  // A radius past the limit or below zero is no error here: nothing is drawn, but the cursor still
  // goes to the centre. For 6553 the y radius is 6553 * 0.73 = 4783.69, rounded to 4784, and 4787
  // - 4784 puts the top at y 3.
  const Case cases[] = {
      {"6553 fits in 32 bits", 6553, 0.73, true},
      {"6554 does not", 6554, 0.73, false},
      {"10000", 10000, 0.73, false},
      {"minus one", -1, 0.73, false},
      {"minus 0.6 rounds to -1", -0.6, 0.73, false},
      {"y radius 6554 with aspect 1", 6554, 1.0, false},
      {"negative y radius from the aspect", 10, -1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.ClearScreen();
    // The centre puts part of a 6553 outline on the picture: its top lies at y 3.
    EXPECT_EQ(ErrorOf([&] { display.DrawCircle(320, 4787, c.radius, {.aspect = c.aspect}); }), 0);
    EXPECT_EQ(LitPixels(display.GetPicture()).empty(), !c.draws);
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{320, 4787}));
  }
}

TEST_F(PointsCirclesTest, OutlinesOffThePictureAreClipped) {
  display.DrawCircle(320, 175, 700);  // every point lies outside
  EXPECT_TRUE(LitPixels(display.GetPicture()).empty());
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{320, 175}));

  display.DrawCircle(0, 0, 4);  // only the quarter with dx >= 0 and dy >= 0
  EXPECT_EQ(LitPixels(display.GetPicture()), Shifted({{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}}, 0, 0));

  display.ClearScreen();
  display.DrawCircle(-3, 100, 4);  // centre off the picture, right part visible
  EXPECT_EQ(LitPixels(display.GetPicture()), Shifted({{0, 98}, {0, 102}, {1, 99}, {1, 100}, {1, 101}}, 0, 0));
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{-3, 100}));

  display.ClearScreen();
  display.DrawCircle(643, 352, 6);  // only one pixel of the upper left reaches in
  // Offset (-4, -3) lands on the corner (639, 349). Its neighbours (-3, -3) and (-5, -2) land at x
  // 640 and y 350, just outside.
  EXPECT_EQ(LitPixels(display.GetPicture()), Shifted({{639, 349}}, 0, 0));
}

TEST_F(PointsCirclesTest, RelativeCircleIsCentredFromTheCursor) {
  display.PlotPoint(100, 100, {.colour = 0});
  display.DrawCircle(10.5, -20, 4, {.relative = true});  // 10.5 rounds to 10
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{110, 80}));
  EXPECT_EQ(LitPixels(display.GetPicture()), Mirrored({{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}}, 110, 80));
}

TEST_F(PointsCirclesTest, ArcsGoCounterClockwiseFromStartToEnd) {
  constexpr double kPi = std::numbers::pi;
  // The radius 4 outline, quarter by quarter (screen dy negative is up).
  const std::vector<display_test::Point> upperRight = {{0, -3}, {1, -3}, {2, -3}, {3, -2}, {4, -1}, {4, 0}};
  const std::vector<display_test::Point> upperLeft = {{0, -3}, {-1, -3}, {-2, -3}, {-3, -2}, {-4, -1}, {-4, 0}};
  const std::vector<display_test::Point> lowerRight = {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}};
  auto unite = [](std::vector<display_test::Point> a, const std::vector<display_test::Point>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    std::optional<double> start, end;
    std::vector<display_test::Point> offsets;
  };
  // Angles are in radians from 0 at the right, and pi / 2 is the top. A start greater than the end
  // runs through angle 0. A minus sign is taken off the angle and asks for a line from the centre
  // to the outline there: -pi / 2 adds (0, 0), (0, -1) and (0, -2). Starting 0.01 short of 3 pi /
  // 2 takes in the bottom pixel (0, 3).
  const Case cases[] = {
      {"first quarter", 0.0, kPi / 2, upperRight},
      {"second quarter", kPi / 2, kPi, upperLeft},
      {"through angle 0", 3 * kPi / 2 - 0.01, kPi / 2, unite(upperRight, lowerRight)},
      {"negative start draws its radius", -kPi / 2, kPi, unite(upperLeft, {{0, 0}, {0, -1}, {0, -2}})},
      {"negative end draws its radius", kPi / 2, -kPi, unite(upperLeft, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}})},
      {"equal angles keep the pixel at that angle", kPi, kPi, {{-4, 0}}},
      {"only an end: from 0", std::nullopt, kPi / 2, upperRight},
      {"ending at 2 pi reaches angle 0", 3 * kPi / 2 - 0.01, 2 * kPi, lowerRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.ClearScreen();
    display.DrawCircle(50, 50, 4, {.startAngle = c.start, .endAngle = c.end});
    EXPECT_EQ(LitPixels(display.GetPicture()), Shifted(c.offsets, 50, 50));
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{50, 50}));
  }
}

TEST_F(PointsCirclesTest, ArcAnglesBeyondAFullTurnRaiseFiveAndChangeNothing) {
  // The cursor at (1, 1) shows at the end that a bad angle is refused before the centre is taken,
  // while a bad radius is noticed after it.
  display.PlotPoint(1, 1, {.colour = 0});
  // A full turn is about 6.283, so 7.0 and, without its sign, -6.3 are past it. Not a number
  // raises 5 here, while as a coordinate it raises 6.
  for (double angle : {7.0, -6.3, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(ErrorOf([&] { display.DrawCircle(50, 50, 4, {.startAngle = 0.0, .endAngle = angle}); }), 5);
    EXPECT_EQ(ErrorOf([&] { display.DrawCircle(50, 50, 4, {.startAngle = angle, .endAngle = 1.0}); }), 5);
  }
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{1, 1}));
  EXPECT_TRUE(LitPixels(display.GetPicture()).empty());
}

TEST_F(PointsCirclesTest, ApplicationDotsAndPegs) {
  const std::vector<display_test::Point> dot = {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}};
  const std::vector<display_test::Point> peg = {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 1}, {6, 0}};
  PointSet expected;
  for (int y : {185, 245, 285, 313}) {
    display.DrawCircle(85, y, 4);
    expected.merge(Mirrored(dot, 85, y));
    EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{85, static_cast<std::int16_t>(y)}));
  }
  for (int x = 55; x <= 105; x += 10) {
    display.DrawCircle(x, 122 - x, 6);
    expected.merge(Mirrored(peg, x, 122 - x));
  }
  EXPECT_EQ(LitPixels(display.GetPicture()), expected);
  // The pegs of strings 1 and 4 touch the top of their string's line.
  EXPECT_TRUE(expected.count({110, 19}));
  // (110, 19) is offset (5, 2) from the peg at (105, 17), and (79, 50) is offset (4, 3) from the
  // one at (75, 47).
  EXPECT_TRUE(expected.count({79, 50}));
}

}  // namespace
}  // namespace hm
