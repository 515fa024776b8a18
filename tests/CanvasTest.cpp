// SPDX-License-Identifier: GPL-2.0-or-later
// The Canvas's pixel operations, on small windows of the picture: each expected
// window is written out pixel by pixel ('.' for colour 0, else the colour's hex
// digit), and nothing outside the window may be set.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/Canvas.hpp"
#include "display/Glyphs.hpp"

namespace hm {
namespace {

using Rows = std::vector<std::string>;

// The window of the picture with its top left pixel at (left, top), the size of
// the expected rows.
struct Window {
  int left;
  int top;
};

Rows Cut(const Picture& picture, Window window, int width, int height) {
  Rows rows;
  for (int y = window.top; y < window.top + height; ++y) {
    std::string row;
    for (int x = window.left; x < window.left + width; ++x) {
      const int colour = picture.At(x, y);
      row += colour == 0 ? '.' : "0123456789ABCDEF"[colour];
    }
    rows.push_back(row);
  }
  return rows;
}

// Pixels that are not 0 outside the window.
int LitOutside(const Picture& picture, Window window, int width, int height) {
  int count = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool inside = x >= window.left && x < window.left + width && y >= window.top && y < window.top + height;
      if (!inside && picture.At(x, y) != 0) ++count;
    }
  return count;
}

// The window holds exactly these rows and nothing is set outside it.
void ExpectPicture(const Canvas& canvas, Window window, const Rows& expected) {
  const int width = expected.empty() ? 0 : static_cast<int>(expected[0].size());
  const int height = static_cast<int>(expected.size());
  EXPECT_EQ(Cut(canvas.GetPicture(), window, width, height), expected);
  EXPECT_EQ(LitOutside(canvas.GetPicture(), window, width, height), 0);
}

// A fixture, so that gtest keeps the canvas off the stack.
struct CanvasTest : ::testing::Test {
  Canvas canvas;
};

TEST_F(CanvasTest, PutPixelSetsOnlyPixelsOnThePicture) {
  EXPECT_FALSE(canvas.TakeChanged());
  for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 350}, {INT_MIN, INT_MAX}, {-32768, 32767}})
    canvas.PutPixel(x, y, 9);
  EXPECT_FALSE(canvas.TakeChanged());  // nothing was set
  canvas.PutPixel(0, 0, 1);
  canvas.PutPixel(639, 349, 2);
  canvas.PutPixel(1, 0, 3);
  canvas.PutPixel(1, 0, 4);  // replaces the 3
  EXPECT_TRUE(canvas.TakeChanged());
  EXPECT_FALSE(canvas.TakeChanged());
  EXPECT_EQ(Cut(canvas.GetPicture(), {0, 0}, 3, 1), (Rows{"14."}));
  EXPECT_EQ(Cut(canvas.GetPicture(), {638, 349}, 2, 1), (Rows{".2"}));
  EXPECT_EQ(LitOutside(canvas.GetPicture(), {0, 0}, 2, 1), 1);
}

TEST_F(CanvasTest, ClearSetsEveryPixelTo0) {
  canvas.DrawLine(0, 0, 639, 349, 5);
  canvas.TakeChanged();
  canvas.Clear();
  EXPECT_TRUE(canvas.TakeChanged());
  ExpectPicture(canvas, {0, 0}, {});
}

TEST(CanvasLines, RasteriseAndClip) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    Window window;
    Rows expected;
  };
  const std::vector<Case> cases = {
      {"shallow, the tie stepping y", 0, 0, 10, 5, {0, 0},
       {"7..........",
        ".77........",
        "...77......",
        ".....77....",
        ".......77..",
        ".........77"}},
      {"the same from its other end", 10, 5, 0, 0, {0, 0},
       {"7..........",
        ".77........",
        "...77......",
        ".....77....",
        ".......77..",
        ".........77"}},
      {"shallower", 0, 0, 10, 3, {0, 0},
       {"77.........",
        "..777......",
        ".....7777..",
        ".........77"}},
      {"steep", 0, 0, 2, 5, {0, 0},
       {"7..",
        "7..",
        ".7.",
        ".7.",
        "..7",
        "..7"}},
      {"steep, rising to the right", 0, 5, 2, 0, {0, 0},
       {"..7",
        "..7",
        ".7.",
        ".7.",
        "7..",
        "7.."}},
      {"one pixel", 3, 2, 3, 2, {0, 0},
       {"....",
        "....",
        "...7"}},
      {"a horizontal run", 5, 1, 1, 1, {0, 0},
       {"......",
        ".77777"}},
      {"through the bottom right corner", 630, 340, 650, 360, {630, 340},
       {"7.........",
        ".7........",
        "..7.......",
        "...7......",
        "....7.....",
        ".....7....",
        "......7...",
        ".......7..",
        "........7.",
        ".........7"}},
      {"in from the left", -5, 2, 5, 2, {0, 0},
       {"......",
        "......",
        "777777"}},
      {"vertical, from above", 3, -10, 3, 2, {0, 0},
       {"...7",
        "...7",
        "...7"}},
      // Clipped at x = 0 to y = 0.99999976, rounded to 1, then drawn from (0, 1).
      {"clipped end rounded", -3, 0, 9, 4, {0, 0},
       {"..........",
        "77........",
        "..777.....",
        ".....777..",
        "........77"}},
      {"wholly left of the picture", -10, -10, -1, 5, {0, 0}, {}},
      {"wholly below, across the width", -100, 350, 800, 400, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = std::make_unique<Canvas>();
    canvas->DrawLine(c.x1, c.y1, c.x2, c.y2, 7);
    ExpectPicture(*canvas, c.window, c.expected);
    EXPECT_EQ(canvas->TakeChanged(), !c.expected.empty());
  }
}

TEST_F(CanvasTest, ALineAcrossThe16BitRangeCoversItsRow) {
  canvas.DrawLine(-32768, 175, 32767, 175, 3);
  for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(canvas.GetPicture().At(x, 175), 3) << "x " << x;
  EXPECT_EQ(LitOutside(canvas.GetPicture(), {0, 175}, kPictureWidth, 1), 0);
}

TEST(CanvasOutlines, TraceTheEllipse) {
  struct Case {
    const char* name;
    std::int32_t a, b;
    Window window;  // the centre is at (a, b) from its corner
    Rows expected;
  };
  const std::vector<Case> cases = {
      {"radii 4 and 3 (the position dots)", 4, 3, {0, 0},
       {"..FFFFF..",
        ".F.....F.",
        "F.......F",
        "F.......F",
        "F.......F",
        ".F.....F.",
        "..FFFFF.."}},
      {"radii 4 and 4", 4, 4, {0, 0},
       {"...FFF...",
        ".FF...FF.",
        ".F.....F.",
        "F.......F",
        "F.......F",
        "F.......F",
        ".F.....F.",
        ".FF...FF.",
        "...FFF..."}},
      {"radius 1", 1, 1, {0, 0},
       {".F.",
        "F.F",
        ".F."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = std::make_unique<Canvas>();
    EXPECT_TRUE(canvas->DrawOutline(c.a, c.b, c.a, c.b, 15));
    ExpectPicture(*canvas, c.window, c.expected);
  }
}

TEST_F(CanvasTest, RadiiOf0CountAs1) {
  EXPECT_TRUE(canvas.DrawOutline(1, 1, 0, 0, 15));
  ExpectPicture(canvas, {0, 0}, {".F.", "F.F", ".F."});
}

TEST_F(CanvasTest, AnOutlineKeepsOnlyThePointsAsked) {
  // The upper half: displacements with dy <= 0.
  EXPECT_TRUE(canvas.DrawOutline(4, 3, 4, 3, 2, [](std::int32_t, std::int32_t dy) { return dy <= 0; }));
  ExpectPicture(canvas, {0, 0},
                {"..22222..",
                 ".2.....2.",
                 "2.......2",
                 "2.......2"});
}

TEST_F(CanvasTest, AnOutlinePartlyOffThePictureSetsTheRest) {
  EXPECT_TRUE(canvas.DrawOutline(0, 0, 4, 3, 15));
  ExpectPicture(canvas, {0, 0},
                {"....F",
                 "....F",
                 "...F.",
                 "FFF.."});
}

TEST_F(CanvasTest, RadiiWithoutRoomDrawNothing) {
  for (auto [a, b] : {std::pair{6554, 10}, {10, 6554}, {-1, 4}, {4, -1}}) {
    SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
    EXPECT_FALSE(canvas.DrawOutline(320, 175, a, b, 15));
    EXPECT_FALSE(canvas.TakeChanged());
  }
  EXPECT_TRUE(canvas.DrawOutline(320, 175, 6553, 1, 15));  // the largest that has room
}

TEST_F(CanvasTest, FillPaintsInsideTheBoundary) {
  canvas.DrawLine(0, 0, 5, 0, 15);
  canvas.DrawLine(5, 0, 5, 4, 15);
  canvas.DrawLine(5, 4, 0, 4, 15);
  canvas.DrawLine(0, 4, 0, 0, 15);
  canvas.PutPixel(2, 2, 9);  // painted over
  canvas.TakeChanged();
  const AreaFill::Outcome outcome = canvas.Fill(3, 2, 4, 15);
  EXPECT_TRUE(outcome.painted);
  EXPECT_FALSE(outcome.outOfRoom);
  EXPECT_TRUE(canvas.TakeChanged());
  ExpectPicture(canvas, {0, 0},
                {"FFFFFF",
                 "F4444F",
                 "F4444F",
                 "F4444F",
                 "FFFFFF"});
  // On the boundary colour nothing is painted, and nothing changes.
  EXPECT_FALSE(canvas.Fill(0, 0, 4, 15).painted);
  EXPECT_FALSE(canvas.TakeChanged());
}

TEST_F(CanvasTest, AGlyphReplacesItsWholeBlock) {
  canvas.DrawLine(0, 3, 20, 3, 5);  // through the first two blocks and beyond
  canvas.DrawGlyph(0, 0, 219, 12);  // the full block
  canvas.DrawGlyph(8, 0, 32, 12);   // the blank
  // 8 pixels of the full block, 8 of the blank, then the line goes on.
  Rows expected(Canvas::kGlyphHeight, "CCCCCCCC.............");
  expected[3] = "CCCCCCCC........55555";
  ExpectPicture(canvas, {0, 0}, expected);
}

TEST_F(CanvasTest, AGlyphRowsLeftmostPixelIsItsBit7) {
  // The last block of the picture, with the shape of "A".
  constexpr std::uint8_t kLetter = 'A';
  canvas.DrawGlyph(632, 336, kLetter, 6);
  Rows expected;
  for (int row = 0; row < Canvas::kGlyphHeight; ++row) {
    std::string pixels;
    for (int bit = 7; bit >= 0; --bit) pixels += (kGlyphs[kLetter][row] >> bit) & 1 ? '6' : '.';
    expected.push_back(pixels);
  }
  ExpectPicture(canvas, {632, 336}, expected);
  EXPECT_NE(expected.front(), expected[6]);  // the glyph has a shape to compare
}

TEST_F(CanvasTest, ScrollUpMovesEveryRowAndClearsTheBottom) {
  canvas.PutPixel(0, 13, 1);    // scrolled off the top
  canvas.PutPixel(0, 14, 2);    // to row 0
  canvas.PutPixel(639, 349, 3); // to row 335
  canvas.TakeChanged();
  canvas.ScrollUp(14);
  EXPECT_TRUE(canvas.TakeChanged());
  EXPECT_EQ(Cut(canvas.GetPicture(), {0, 0}, 1, 1), (Rows{"2"}));
  EXPECT_EQ(Cut(canvas.GetPicture(), {639, 335}, 1, 1), (Rows{"3"}));
  EXPECT_EQ(LitOutside(canvas.GetPicture(), {0, 0}, 1, 1), 1);
  // The whole height: nothing is left.
  canvas.ScrollUp(kPictureHeight);
  ExpectPicture(canvas, {0, 0}, {});
}

TEST_F(CanvasTest, InvertTurnsEachColourOfTheBlockInto15MinusIt) {
  canvas.PutPixel(9, 15, 3);
  canvas.PutPixel(7, 14, 3);  // outside the block
  canvas.TakeChanged();
  canvas.Invert(8, 14, 3, 2);
  EXPECT_TRUE(canvas.TakeChanged());
  ExpectPicture(canvas, {7, 14},
                {"3FFF",
                 ".FCF"});
}

}  // namespace
}  // namespace hm
