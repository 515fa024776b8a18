// SPDX-License-Identifier: GPL-2.0-or-later
// Where the window puts the picture for each scaling, and the window's limits:
// the arithmetic on its own (the real window is checked by sdl_scaling.sh).
#include "hosts/sdl/WindowLayout.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

// Window sizes go in, and the picture's rectangles and pixel multiples are compared with worked
// values. The area is 96% of the largest centred 4:3 rectangle, with fractions dropped: 1920x1080
// holds 1440x1080, which gives 1382x1036 at (269, 22). The multiples are then taken from that area
// against a 640x350 picture.
TEST(SdlWindowLayoutTest, EachScalingPlacesThePictureOnTheFourByThreeArea) {
  struct Case {
    const char* name;
    int width, height;
    PixelRect area;           // fit, and sharp's second step
    // Each direction is rounded down on its own but is at least 1: 960 / 640 gives 1 and 720 / 350
    // gives 2.
    PixelMultiple sharp;      // sharp's whole repeats
    // Down follows across times about 1.37, to the nearest whole number that still fits: across 2
    // asks for 3, but 3 * 350 = 1050 exceeds an area 1036 high, so 1920x1080 gets 2.
    PixelMultiple integer;
    // Centred in the whole window, not in the area, so at 640x480 the picture spans the full width
    // although the area is only 614 wide.
    PixelRect integerRect;
  };
  const Case cases[] = {
      {"default 1000x750", 1000, 750, {20, 15, 960, 720}, {1, 2}, {1, 1}, {180, 200, 640, 350}},
      {"smallest 640x480", 640, 480, {13, 10, 614, 460}, {1, 1}, {1, 1}, {0, 65, 640, 350}},
      {"wide 1920x1080: bars at the sides", 1920, 1080, {269, 22, 1382, 1036}, {2, 2}, {2, 2}, {320, 190, 1280, 700}},
      {"1600x1200: down is 3, nearest 1.37 x 2", 1600, 1200, {32, 24, 1536, 1152}, {2, 3}, {2, 3}, {160, 75, 1280, 1050}},
      {"tall 1000x2000: bars above and below", 1000, 2000, {20, 640, 960, 720}, {1, 2}, {1, 1}, {180, 825, 640, 350}},
      {"3840x2160", 3840, 2160, {538, 43, 2764, 2073}, {4, 5}, {4, 5}, {640, 205, 2560, 1750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRect area = PictureArea(c.width, c.height);
    EXPECT_EQ(area, c.area);
    EXPECT_EQ(SharpMultiple(area), c.sharp);
    EXPECT_EQ(IntegerMultiple(area), c.integer);
    EXPECT_EQ(IntegerRect(c.width, c.height), c.integerRect);
  }
}

// Width and height are clamped separately, so the window's proportions may change. Where the
// limits conflict the minimum wins: with a largest size of 512x512, width still becomes 640, while
// height 750 drops to 512.
TEST(SdlWindowLayoutTest, WindowSizesAreClampedToTheLimits) {
  struct Case {
    const char* name;
    WindowSize asked, largest, given;
  };
  const Case cases[] = {
      {"within", {1000, 750}, {16384, 16384}, {1000, 750}},
      {"too small", {300, 200}, {16384, 16384}, {640, 480}},
      {"beyond the X libraries", {32767, 32767}, {16384, 16384}, {16384, 16384}},
      {"a renderer of 8192", {10000, 700}, {8192, 8192}, {8192, 700}},
      {"a renderer narrower than the smallest window", {1000, 750}, {512, 512}, {640, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSize given = ClampWindowSize(c.asked, c.largest);
    EXPECT_EQ(given.width, c.given.width);
    EXPECT_EQ(given.height, c.given.height);
  }
}

}  // namespace
}  // namespace hm
