// SPDX-License-Identifier: GPL-2.0-or-later
// The Display's screen mode, palette, colours, text cursor and text output.

#include <zlib.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/Display.hpp"
#include "display/Glyphs.hpp"
#include "tests/DisplayTestSupport.hpp"

namespace hm {
namespace {

using display_test::CountingBell;
using display_test::ErrorOf;
using display_test::FakeScreen;

// Tests the text side of Display: entering and leaving mode 9, palette and colours, the text
// cursor, printing, scrolling, and when a picture is handed to the Screen. This fixture starts in
// text mode, while TextOutputTest starts with mode 9 already entered. The tests drive a Display
// and then read its state back, comparing drawn cells pixel by pixel with kGlyphs; the fake screen
// and bell count the calls that reach them. The last test checks the glyph table itself against
// console fonts installed on the machine.
struct TextModeDisplay : ::testing::Test {
  FakeScreen screen;
  CountingBell bell;
  // Declared after screen and bell because members are built in order and this one is given both.
  Display display{screen, &bell};
};

using TextOutputTest = display_test::GraphicsDisplay;

// The cell at (row, column), 1-based, holds the glyph of byte in colour, others 0.
void ExpectGlyphAt(const Picture& picture, int row, int column, std::uint8_t byte, std::uint8_t colour) {
  // Turns a 1-based cell into its top left pixel: with cells of 8 by 14, row 3, column 3 starts at
  // x 16, y 28.
  const int left = kCellWidth * (column - 1);
  const int top = kCellHeight * (row - 1);
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x) {
      // The highest bit of a glyph row is its leftmost pixel, so x 0 tests bit 7 and x 7 tests bit
      // 0.
      const bool set = (kGlyphs[byte][y] >> (7 - x)) & 1;
      // ASSERT ends this helper at the first wrong pixel, which avoids a flood of messages for one
      // cell; the calling test carries on.
      ASSERT_EQ(picture.At(left + x, top + y), set ? colour : 0)
          << "cell " << row << "," << column << " pixel " << x << "," << y;
    }
}

// Both corners belong to the rectangle, so 0 to 40 is 41 pixels wide.
void FillRect(Display& display, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) display.SetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), colour);
}

TEST_F(TextModeDisplay, FirstModeNineEntersClearsAndResetsEverything) {
  // These three calls come before the switch, so that whatever they leave behind would show up in
  // the checks after it.
  display.SetPixel(5, 5, 3);
  display.LocateCursor(10, 20);
  display.SetColors(4, 1);
  EXPECT_FALSE(display.InGraphicsMode());

  display.SetScreenMode(9);

  EXPECT_TRUE(display.InGraphicsMode());
  EXPECT_EQ(screen.enterCalls, 1);
  EXPECT_TRUE(display_test::LitPixels(display.GetPicture()).empty());
  EXPECT_EQ(display.GetPalette().entries[0], 0);
  EXPECT_EQ(display.GetPalette().border, 0);
  EXPECT_EQ(display.CursorRow(), 1);
  EXPECT_EQ(display.CursorColumn(), 1);
  EXPECT_EQ(display.ForegroundColour(), 15);
  EXPECT_EQ(display.GetDrawSettings().drawColour, 15);
  // The graphics cursor starts in the middle of the 640 by 350 picture.
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{320, 175}));
}

TEST_F(TextOutputTest, DefaultPaletteShowsTheStandardSixteenColours) {
  struct Case {
    int number;
    std::uint8_t value;
    Rgb shown;
  };
  // A palette entry holds a six-bit value, not the colour's number. Bits 0 to 2 give 170 of blue,
  // green and red, and bits 3 to 5 add 85 of the same. Colour 6 holds 20 = 16 + 4, which is red
  // 170 and green 85; 63 has all bits set and gives 255 throughout.
  const Case cases[] = {
      {0, 0, {0, 0, 0}},         {1, 1, {0, 0, 170}},       {2, 2, {0, 170, 0}},       {3, 3, {0, 170, 170}},
      {4, 4, {170, 0, 0}},       {5, 5, {170, 0, 170}},     {6, 20, {170, 85, 0}},     {7, 7, {170, 170, 170}},
      {8, 56, {85, 85, 85}},     {9, 57, {85, 85, 255}},    {10, 58, {85, 255, 85}},   {11, 59, {85, 255, 255}},
      {12, 60, {255, 85, 85}},   {13, 61, {255, 85, 255}},  {14, 62, {255, 255, 85}},  {15, 63, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("colour " + std::to_string(c.number));
    EXPECT_EQ(display.GetPalette().entries[static_cast<std::size_t>(c.number)], c.value);
    EXPECT_EQ(ShownColour(display.GetPalette().entries[static_cast<std::size_t>(c.number)]), c.shown);
  }
  EXPECT_EQ(display.GetPalette().border, 0);
}

TEST_F(TextOutputTest, ModeNineAgainKeepsPictureCursorAndPaletteButResetsColours) {
  display.SetColors(4, 1);
  display.LocateCursor(7, 30);
  display.PrintText("x", false);
  // Sets the drawing colour to 3 and moves to 10,10 without drawing, so the resets checked below
  // have something to undo.
  display.DrawMacro("c3bm10,10");
  // A copy, since GetPicture refers to the live picture and would show later changes on both sides
  // of the comparison.
  const Picture before = display.GetPicture();

  display.SetScreenMode(9);

  // The one call is the fixture's own; asking for mode 9 again must not reach the screen.
  EXPECT_EQ(screen.enterCalls, 1);
  EXPECT_EQ(display.GetPicture().pixels, before.pixels);
  EXPECT_EQ(display.CursorRow(), 7);
  EXPECT_EQ(display.CursorColumn(), 31);
  EXPECT_EQ(display.GetPalette().entries[0], 1);
  EXPECT_EQ(display.ForegroundColour(), 15);
  EXPECT_EQ(display.GetDrawSettings().drawColour, 15);
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{320, 175}));
  // Drawing once more proves that the reset colour is really used and that the text goes on at the
  // kept cursor.
  display.PrintText("y", false);
  ExpectGlyphAt(display.GetPicture(), 7, 31, 'y', 15);
}

TEST_F(TextOutputTest, ModesOtherThanNineRaiseFiveAndChangeNothing) {
  // Colour 4 is the marker: a switch that went through would put the foreground back to 15.
  display.SetColors(4, std::nullopt);
  for (std::int16_t mode : {0, 1, 2, 7, 8, 10, 12, 13, -9, 32767}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    EXPECT_EQ(ErrorOf([&] { display.SetScreenMode(mode); }), 5);
    EXPECT_EQ(display.ForegroundColour(), 4);
    EXPECT_TRUE(display.InGraphicsMode());
  }
}

TEST_F(TextModeDisplay, ScreenWithoutModeNineRaisesFiveAndStaysInTextMode) {
  // The fake still counts the request but answers no.
  screen.offersMode9 = false;
  EXPECT_EQ(ErrorOf([&] { display.SetScreenMode(9); }), 5);
  EXPECT_FALSE(display.InGraphicsMode());
  display.Present();
  EXPECT_EQ(screen.showCalls, 0);
  EXPECT_EQ(ErrorOf([&] { display.SetScreenMode(9); }), 5);
  EXPECT_EQ(screen.enterCalls, 2);  // asked again: nothing was switched
}

TEST_F(TextOutputTest, SetColorsMasksForegroundAndBackground) {
  struct Case {
    std::int16_t foreground;
    std::int16_t background;
    std::uint8_t textColour;
    std::uint8_t backgroundValue;
  };
  // The foreground keeps its low four bits and the background its low six: 20 & 15 = 4, 65 & 63 =
  // 1, and -1 becomes 15 and 63. Values out of range are therefore folded, not refused.
  const Case cases[] = {{20, 1, 4, 1}, {31, 65, 15, 1}, {-1, -1, 15, 63}, {0, 0, 0, 0}, {9, 127, 9, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE("foreground " + std::to_string(c.foreground) + " background " + std::to_string(c.background));
    display.SetColors(c.foreground, c.background);
    display.LocateCursor(3, 3);
    display.PrintText("A", false);
    ExpectGlyphAt(display.GetPicture(), 3, 3, 'A', c.textColour);
    EXPECT_EQ(display.GetPalette().entries[0], c.backgroundValue);
    EXPECT_EQ(display.GetPalette().border, c.backgroundValue);
    EXPECT_EQ(display.GetPalette().entries[1], 1);  // only entry 0 is the background
  }
}

TEST_F(TextOutputTest, OmittedColourArgumentsKeepTheirSettings) {
  display.SetColors(4, 1);
  // The first argument is left out here and the second one below, so each setting is seen to
  // survive a change of the other.
  display.SetColors(std::nullopt, 2);
  EXPECT_EQ(display.ForegroundColour(), 4);
  display.SetColors(12, std::nullopt);
  EXPECT_EQ(display.GetPalette().entries[0], 2);
  EXPECT_EQ(display.ForegroundColour(), 12);
}

TEST_F(TextOutputTest, LocateCursorChecksBothArgumentsBeforeMoving) {
  struct Case {
    std::optional<std::int16_t> row;
    std::optional<std::int16_t> column;
    int error;
    int row1, column1;  // cursor afterwards, from row 10, column 40
  };
  // Rows run from 1 to 25 and columns from 1 to 80, ends included. The case 5,81 matters most: its
  // row is valid, yet the cursor must stay at 10,40 and not move to row 5. An omitted argument
  // keeps its coordinate.
  const Case cases[] = {
      {25, 80, 0, 25, 80},          {1, 1, 0, 1, 1},         {std::nullopt, 5, 0, 10, 5},
      {7, std::nullopt, 0, 7, 40},  {0, 5, 5, 10, 40},       {26, 5, 5, 10, 40},
      {5, 0, 5, 10, 40},            {5, 81, 5, 10, 40},      {-1, 5, 5, 10, 40},
      {5, -32768, 5, 10, 40},       {std::nullopt, std::nullopt, 0, 10, 40},
  };
  for (const Case& c : cases) {
    // -999 only marks an omitted argument in the failure message.
    SCOPED_TRACE(::testing::Message() << "row " << c.row.value_or(-999) << " column " << c.column.value_or(-999));
    display.LocateCursor(10, 40);
    EXPECT_EQ(ErrorOf([&] { display.LocateCursor(c.row, c.column); }), c.error);
    EXPECT_EQ(display.CursorRow(), c.row1);
    EXPECT_EQ(display.CursorColumn(), c.column1);
  }
}

TEST_F(TextOutputTest, TextIsFittedOnceAndWrappedAfterColumnEighty) {
  struct Case {
    const char* name;
    int column;
    std::size_t length;
    bool endLine;
    int firstRow, firstColumn;  // where the first character lands
    int row, columnAfter;
  };
  // Text longer than the rest of the row first moves to the next row, even from column 1. From
  // column 75 six characters fit: six stay and leave the cursor at 6,1, while ten start at 6,1 and
  // end before column 11. Two hundred from 5,1 fill rows 6 and 7 and put 40 on row 8, so the
  // cursor stands at column 41. Eighty with a line end go down twice, once for the full row and
  // once for the end.
  const Case cases[] = {
      {"ten at 75 moves down", 75, 10, false, 6, 1, 6, 11},
      {"six at 75 fills the row", 75, 6, false, 5, 75, 6, 1},
      {"eighty at 1 ended goes two rows", 1, 80, true, 5, 1, 7, 1},
      {"eighty-one at 1 moves first, then wraps", 1, 81, false, 6, 1, 7, 2},
      {"one at 80 fits", 80, 1, false, 5, 80, 6, 1},
      {"two at 80 moves down", 80, 2, false, 6, 1, 6, 3},
      {"empty at 80 stays", 80, 0, false, 0, 0, 5, 80},
      {"empty ended", 40, 0, true, 0, 0, 6, 1},
      {"short ended", 3, 4, true, 5, 3, 6, 1},
      {"two hundred at 1", 1, 200, false, 6, 1, 8, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the Q's of the case before, which could pass for this one's. It also moves the
    // cursor, so the placing has to follow it.
    display.ClearScreen();
    display.LocateCursor(5, static_cast<std::int16_t>(c.column));
    const std::string text(c.length, 'Q');
    display.PrintText(text, c.endLine);
    EXPECT_EQ(display.CursorRow(), c.row);
    EXPECT_EQ(display.CursorColumn(), c.columnAfter);
    if (c.length > 0) ExpectGlyphAt(display.GetPicture(), c.firstRow, c.firstColumn, 'Q', 15);
  }
}

TEST_F(TextOutputTest, AGlyphReplacesItsWholeCell) {
  // A coloured ground under and around both cells makes visible any pixel that a glyph fails to
  // clear or wrongly touches.
  FillRect(display, 0, 0, 40, 40, 9);
  display.SetColors(12, 0);
  display.LocateCursor(2, 2);
  display.PrintText("A ", false);
  ExpectGlyphAt(display.GetPicture(), 2, 2, 'A', 12);
  ExpectGlyphAt(display.GetPicture(), 2, 3, ' ', 12);  // the blank erases its cell
  // Around the two cells nothing changed.
  const Picture& picture = display.GetPicture();
  // The two cells cover x 8 to 23 and y 14 to 27; this loop and the next walk the frame one pixel
  // outside them.
  for (int x = 7; x <= 24; ++x) {
    EXPECT_EQ(picture.At(x, 13), 9);
    EXPECT_EQ(picture.At(x, 28), 9);
  }
  for (int y = 14; y <= 27; ++y) {
    EXPECT_EQ(picture.At(7, y), 9);
    EXPECT_EQ(picture.At(24, y), 9);
  }
}

TEST_F(TextOutputTest, EndingALineOnRowTwentyFourOrTwentyFiveScrollsThePicture) {
  for (int startRow : {24, 25}) {
    SCOPED_TRACE("row " + std::to_string(startRow));
    // The second pass needs an empty picture, or the shifted remains of the first would spoil the
    // count of lit pixels.
    display.ClearScreen();
    display.SetPixel(3, 0, 5);     // leaves the picture
    display.SetPixel(4, 14, 6);    // becomes y 0
    display.SetPixel(639, 349, 7); // becomes y 335
    // A scroll moves everything up by one cell, 14 pixels, so this line goes from y 200 to y 186.
    display.DrawLine(0, 200, 639, 200, 2);
    display.LocateCursor(static_cast<std::int16_t>(startRow), 10);
    display.PrintText("", true);
    const Picture& picture = display.GetPicture();
    EXPECT_EQ(display.CursorRow(), 24);
    EXPECT_EQ(display.CursorColumn(), 1);
    EXPECT_EQ(picture.At(3, 0), 0);
    EXPECT_EQ(picture.At(4, 0), 6);
    EXPECT_EQ(picture.At(639, 335), 7);
    EXPECT_EQ(picture.At(320, 186), 2);
    EXPECT_EQ(picture.At(320, 200), 0);
    // The 14 pixel rows that come in at the bottom must be blank.
    EXPECT_TRUE(display_test::PixelsOfColour(picture, 7, 0, 336, 639, 349).empty());
    // 640 pixels of the line and the two single pixels that stayed on the picture; the third was
    // pushed off the top.
    EXPECT_EQ(display_test::LitPixels(picture).size(), 642u);
  }
}

TEST_F(TextOutputTest, NewLineAboveRowTwentyFourDoesNotScroll) {
  display.SetPixel(4, 14, 6);
  // Row 24 can still be entered without scrolling; only ending a line there or below moves the
  // picture.
  display.LocateCursor(23, 10);
  display.PrintText("", true);
  EXPECT_EQ(display.CursorRow(), 24);
  EXPECT_EQ(display.GetPicture().At(4, 14), 6);
}

TEST_F(TextOutputTest, ControlCodesMoveTheCursor) {
  struct Case {
    std::uint8_t byte;
    std::int16_t row, column;
    int row1, column1;
  };
  // Tabs stop at columns 9, 17 and so on, and from column 73 on they end the row; on row 25 that
  // scrolls and leaves the cursor at 24,1. Code 28 stops at column 80, but 29 goes back from
  // column 1 to column 80 of the row above, except at 1,1. Code 30 stops at row 1 and 31 at row
  // 24, though a cursor already on row 25 stays there.
  const Case cases[] = {
      {7, 5, 5, 5, 5},     {9, 5, 1, 5, 9},     {9, 5, 9, 5, 17},    {9, 5, 5, 5, 9},     {9, 5, 73, 6, 1},
      {9, 5, 80, 6, 1},    {9, 25, 80, 24, 1},  {10, 5, 5, 6, 1},    {13, 5, 5, 6, 1},    {10, 25, 9, 24, 1},
      {11, 5, 5, 1, 1},    {12, 5, 5, 1, 1},    {28, 5, 5, 5, 6},    {28, 5, 80, 5, 80},  {29, 5, 5, 5, 4},
      {29, 5, 1, 4, 80},   {29, 1, 1, 1, 1},    {30, 5, 5, 4, 5},    {30, 1, 5, 1, 5},    {31, 5, 5, 6, 5},
      {31, 23, 5, 24, 5},  {31, 24, 5, 24, 5},  {31, 25, 5, 25, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "byte " << int(c.byte) << " at " << c.row << "," << c.column);
    display.LocateCursor(c.row, c.column);
    display.WriteByte(c.byte);
    EXPECT_EQ(display.CursorRow(), c.row1);
    EXPECT_EQ(display.CursorColumn(), c.column1);
  }
}

TEST_F(TextOutputTest, BellRingsWithoutMovingOrDrawing) {
  display.LocateCursor(4, 4);
  display.PrintText("\a\a", false);
  EXPECT_EQ(bell.rings, 2);
  EXPECT_EQ(display.CursorColumn(), 4);
  EXPECT_TRUE(display_test::LitPixels(display.GetPicture()).empty());
}

TEST_F(TextModeDisplay, BellWithoutToneOutputRingsNothing) {
  // Built without a bell, so it also has to enter mode 9 for itself.
  Display silent(screen);
  silent.SetScreenMode(9);
  silent.PrintText("\a", false);
  // The code is swallowed even with nothing to ring: a drawn glyph would have moved the cursor to
  // column 2.
  EXPECT_EQ(silent.CursorColumn(), 1);
}

TEST_F(TextOutputTest, TabWritesBlanksAndFormFeedClears) {
  // Covers the first two text rows, so that written blanks stand out from cells left alone.
  FillRect(display, 0, 0, 639, 27, 9);
  display.LocateCursor(1, 3);
  display.WriteByte(9);
  // From column 3 the tab fills up to the stop at column 9, which is six blanks. The pixels
  // checked next, x 15 and x 64, lie just outside them.
  for (int column = 3; column <= 8; ++column) ExpectGlyphAt(display.GetPicture(), 1, column, ' ', 15);
  EXPECT_EQ(display.GetPicture().At(15, 0), 9);  // column 2 kept
  EXPECT_EQ(display.GetPicture().At(64, 0), 9);  // column 9 kept
  display.LocateCursor(9, 9);
  display.WriteByte(12);
  EXPECT_TRUE(display_test::LitPixels(display.GetPicture()).empty());
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{320, 175}));
}

TEST_F(TextOutputTest, OtherLowBytesAreDrawnAsGlyphs) {
  // A sample from below, between and above the codes that move the cursor, ring or clear; these
  // are drawn and advance the cursor by one like any letter.
  for (std::uint8_t byte : {0, 1, 6, 8, 14, 27, 127, 128, 255}) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    display.LocateCursor(3, 10);
    display.WriteByte(byte);
    ExpectGlyphAt(display.GetPicture(), 3, 10, byte, 15);
    EXPECT_EQ(display.CursorColumn(), 11);
  }
}

TEST_F(TextOutputTest, WriteByteSkipsTheFittingCheck) {
  display.LocateCursor(3, 80);
  // Single bytes are written where the cursor stands, so A takes column 80 and B wraps. PrintText
  // below sees that "AB" does not fit and moves both down.
  display.WriteByte('A');
  display.WriteByte('B');
  ExpectGlyphAt(display.GetPicture(), 3, 80, 'A', 15);
  ExpectGlyphAt(display.GetPicture(), 4, 1, 'B', 15);
  display.LocateCursor(10, 80);
  display.PrintText("AB", false);
  ExpectGlyphAt(display.GetPicture(), 11, 1, 'A', 15);
  ExpectGlyphAt(display.GetPicture(), 10, 80, ' ', 15);  // nothing drawn there
}

TEST_F(TextOutputTest, InvertingTheCursorCellTwiceRestoresIt) {
  // Gives the top two pixel rows of the cell the colours 0 to 15, so the inversion is tried on
  // each of them.
  for (int i = 0; i < 16; ++i) display.SetPixel(static_cast<std::int16_t>(16 + i % 8), static_cast<std::int16_t>(28 + i / 8), static_cast<std::uint8_t>(i));
  display.SetPixel(15, 28, 3);  // just left of the cell
  const Picture before = display.GetPicture();
  display.LocateCursor(3, 3);
  display.InvertCursorCell();
  const Picture& picture = display.GetPicture();
  for (int y = 28; y < 42; ++y)
    for (int x = 16; x < 24; ++x) ASSERT_EQ(picture.At(x, y), 15 - before.At(x, y)) << x << "," << y;
  EXPECT_EQ(picture.At(15, 28), 3);
  EXPECT_EQ(picture.At(24, 28), 0);
  EXPECT_EQ(display.CursorColumn(), 3);
  display.InvertCursorCell();
  EXPECT_EQ(display.GetPicture().pixels, before.pixels);
}

TEST_F(TextModeDisplay, PresentShowsOnlyInModeNineAndOnlyAfterAChange) {
  // A change made in text mode must not reach the screen.
  display.SetPixel(1, 1, 1);
  display.Present();
  EXPECT_EQ(screen.showCalls, 0);

  display.SetScreenMode(9);
  // Entering mode 9 counts as a change in itself, so the first picture is shown even though
  // nothing was drawn.
  display.Present();
  EXPECT_EQ(screen.showCalls, 1);
  // The screen is given the display's own picture, not a copy.
  EXPECT_EQ(screen.lastPicture, &display.GetPicture());
  display.Present();
  EXPECT_EQ(screen.showCalls, 1);

  struct Step {
    const char* name;
    std::function<void()> call;
    bool shows;
  };
  // The steps run in order on one display, each followed by Present. What counts is a change to
  // the picture or the palette: a new background shows without any pixel written, whereas cursor
  // moves, drawing colours and a pixel outside the picture do not. The calls are kept as functions
  // so that they run in the loop, not while the table is built.
  const Step steps[] = {
      {"text cursor only", [&] { display.LocateCursor(5, 5); }, false},
      {"foreground only", [&] { display.SetColors(3, std::nullopt); }, false},
      {"mode 9 again", [&] { display.SetScreenMode(9); }, false},
      {"a blank move", [&] { display.DrawMacro("bu10c4"); }, false},
      {"text", [&] { display.PrintText("hi", false); }, true},
      {"background", [&] { display.SetColors(std::nullopt, 1); }, true},
      {"a line", [&] { display.DrawLine(0, 0, 5, 5, 2); }, true},
      {"a pixel off the picture", [&] { display.SetPixel(-1, 5, 2); }, false},
      {"clear", [&] { display.ClearScreen(); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = screen.showCalls;
    step.call();
    display.Present();
    // The count keeps growing from step to step, so only the difference tells what this step did.
    EXPECT_EQ(screen.showCalls - before, step.shows ? 1 : 0);
  }
  // The palette goes out with the picture, and the background set earlier has survived the
  // clearing.
  EXPECT_EQ(screen.lastPalette.entries[0], 1);
}

TEST_F(TextModeDisplay, ReturnToTextModeRestoresThePaletteAndLeavesModeNineOnce) {
  display.ReturnToTextMode();
  EXPECT_EQ(screen.returnCalls, 0);  // never left the text mode
  display.SetScreenMode(9);
  display.SetColors(2, 1);
  display.ReturnToTextMode();
  EXPECT_EQ(screen.returnCalls, 1);
  EXPECT_FALSE(display.InGraphicsMode());
  EXPECT_EQ(display.GetPalette().entries[0], 0);
  EXPECT_EQ(display.GetPalette().border, 0);
  // A second return must not reach the screen again, as text mode is already back.
  display.ReturnToTextMode();
  EXPECT_EQ(screen.returnCalls, 1);
  // Drawing macros need mode 9 and raise 5 outside it.
  EXPECT_EQ(ErrorOf([&] { display.DrawMacro("u"); }), 5);
}

TEST_F(TextOutputTest, ClearScreenResetsBothCursorsButKeepsColours) {
  display.SetColors(20, 1);
  // Moves the graphics cursor away from the middle and sets drawing colour 5: the clearing must
  // undo the first and keep the second.
  display.DrawMacro("c5bm10,10");
  display.PrintText("abc", false);
  display.ClearScreen();
  EXPECT_TRUE(display_test::LitPixels(display.GetPicture()).empty());
  EXPECT_EQ(display.CursorRow(), 1);
  EXPECT_EQ(display.CursorColumn(), 1);
  EXPECT_EQ(display.GetGraphicsCursor(), (GraphicsCursor{320, 175}));
  EXPECT_EQ(display.GetPalette().entries[0], 1);  // clears to the blue background
  EXPECT_EQ(display.ForegroundColour(), 4);
  EXPECT_EQ(display.GetDrawSettings().drawColour, 5);
}

// The glyph table is the code page 865 font with three glyphs of the code page
// 850 font in the places where code page 437 differs.
std::vector<std::uint8_t> ReadFont(const std::string& path) {
  // Stays empty when the file cannot be opened, which the caller treats like a font that is too
  // short.
  std::vector<std::uint8_t> bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return bytes;
  std::array<std::uint8_t, 4096> buffer{};
  // gzread returns 0 at the end and a negative number on an error; either ends the loop with the
  // bytes read so far.
  for (int got; (got = gzread(file, buffer.data(), buffer.size())) > 0;) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
  gzclose(file);
  return bytes;
}

TEST(GlyphTable, IsCodePage437FromTheInstalledFonts) {
  const auto cp865 = ReadFont("/usr/share/consolefonts/cp865-8x14.psf.gz");
  const auto cp850 = ReadFont("/usr/share/consolefonts/cp850-8x14.psf.gz");
  // The glyphs follow a header of 4 bytes, 14 bytes for each of 256 glyphs, 3588 in all. Machines
  // without these fonts skip the test instead of failing it.
  if (cp865.size() < 4 + 256 * 14 || cp850.size() < 4 + 256 * 14) GTEST_SKIP() << "console fonts not installed";
  auto row = [](const std::vector<std::uint8_t>& font, int glyph, int y) { return font[4 + static_cast<std::size_t>(glyph) * 14 + static_cast<std::size_t>(y)]; };
  for (int glyph = 0; glyph < 256; ++glyph) {
    int source = glyph;
    const std::vector<std::uint8_t>* font = &cp865;
    // The cent and yen signs sit at other places in code page 850 than in 437, so both the font
    // and the glyph number change. The right guillemet at 0xAF has the same place in both, so only
    // the font does.
    if (glyph == 0x9B) source = 0xBD, font = &cp850;
    if (glyph == 0x9D) source = 0xBE, font = &cp850;
    if (glyph == 0xAF) font = &cp850;
    for (int y = 0; y < 14; ++y) ASSERT_EQ(kGlyphs[glyph][y], row(*font, source, y)) << "glyph " << glyph << " row " << y;
  }
  // A few shapes that do not depend on the source: blank, full block, lower half.
  for (int y = 0; y < 14; ++y) {
    EXPECT_EQ(kGlyphs[0x20][y], 0);
    EXPECT_EQ(kGlyphs[0xDB][y], 0xFF);
    // The lower half block is blank in rows 0 to 6 and full in rows 7 to 13.
    EXPECT_EQ(kGlyphs[0xDC][y], y >= 7 ? 0xFF : 0);
  }
}

}  // namespace
}  // namespace hm
