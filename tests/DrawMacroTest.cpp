// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics macro language: parsing, moves, flags, colour, scale, rotation,
// absolute and relative moves, the area fill, sub-macros and referenced numbers.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/AreaFill.hpp"
#include "display/Display.hpp"
#include "display/MacroInterpreter.hpp"
#include "tests/DisplayTestSupport.hpp"

// The options are written with designated initializers naming only the fields a
// case sets; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace hm {
namespace {

using display_test::ErrorOf;
using display_test::FakeScreen;
using display_test::LitPixels;
using display_test::PointSet;
using display_test::Segment;
using display_test::SegmentPixels;

// A fresh display in mode 9 with the graphics cursor at (100, 100) and nothing
// drawn: the settings that outlive a macro (scale, angle) start at their defaults.
struct Fresh {
  // Declared before display because the initialiser of display uses it, and members are
  // initialised in the order of their declaration.
  FakeScreen screen;
  std::unique_ptr<Display> display = std::make_unique<Display>(screen);
  Fresh() {
    display->SetScreenMode(9);
    // Plotting in colour 0 places the cursor without lighting a pixel, so LitPixels later sees
    // nothing but the strokes of the macro.
    display->PlotPoint(100, 100, {.colour = 0});
  }
};

// One macro run on a fresh display, with everything it must leave behind: the error code, the lit
// pixels, the cursor and the colour of the strokes.
struct MacroCase {
  std::string macro;
  // 0 stands for a macro that runs to its end; 5 is the code expected for malformed text or a
  // value out of range.
  int error;
  // Both ends of a segment belong to it. The segments are merged into one set of pixels, so a
  // stroke retraced by the macro, as in "u5d5", is listed once.
  std::vector<Segment> lines;
  // Where the cursor stops, which may be off the picture: "U32767" ends at y 100 - 32767 = -32667.
  GraphicsCursor end;
  std::uint8_t colour = 15;
};

// Gives each case its own Fresh, because scale, angle and colour would otherwise carry over from
// one macro to the next. A null variables means the macro runs with nothing for its references to
// name.
void RunCases(const std::vector<MacroCase>& cases, const MacroVariables* variables = nullptr) {
  for (const MacroCase& c : cases) {
    SCOPED_TRACE("macro \"" + c.macro + "\"");
    Fresh fresh;
    // ErrorOf turns the outcome into a number, so the checks below also run after a failing macro
    // and show that the strokes before the error were kept.
    EXPECT_EQ(ErrorOf([&] { fresh.display->DrawMacro(c.macro, variables); }), c.error);
    const PointSet expected = SegmentPixels(c.lines);
    EXPECT_EQ(LitPixels(fresh.display->GetPicture()), expected);
    // Both this and the check above must give the same set, so every lit pixel has the colour of
    // the case and no other colour appears.
    EXPECT_EQ(display_test::PixelsOfColour(fresh.display->GetPicture(), c.colour, 0, 0, 639, 349), expected);
    EXPECT_EQ(fresh.display->GetGraphicsCursor(), c.end);
  }
}

// A count out of range is treated as absent and moves by 1, as with "U40000", whereas a bad
// colour, scale or angle ends the macro with error 5. Colours run up to 65535 and are masked with
// 15, so C20 draws in 4. Lengths are multiplied by the scale and divided by 4, dropping the
// fraction in both directions: S255U1 gives 63.75 and moves 63, and S2U3 and S2D3 both move 1.
TEST(DrawMacroParsing, ValidAndInvalidMacros) {
  // B suppresses the stroke and N puts the cursor back, for the next move only: "BU10U5" draws
  // just the last 5. A colour command in between uses the flag up, so "BC5U10" does draw. At a
  // quarter turn a length up is stretched sideways, 10 x 1.37 = 13.7 rounded to 14, while at a
  // half turn it stays 10. In M the sign of the first number alone makes the move relative:
  // "M10,+5" goes to (10, 5), but "M-10,20" goes to (90, 120).
  RunCases({
      // Nothing to do.
      {"", 0, {}, {100, 100}},
      {" ;, \t\n;;,", 0, {}, {100, 100}},
      // Counts.
      {"U", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"U;", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"U0", 0, {{100, 100, 100, 100}}, {100, 100}},
      {"u 5", 0, {{100, 100, 100, 95}}, {100, 95}},
      {"U5", 0, {{100, 100, 100, 95}}, {100, 95}},
      {"U+5", 0, {{100, 100, 100, 95}}, {100, 95}},
      {"U 5", 0, {{100, 100, 100, 95}}, {100, 95}},
      {"U\t\n5", 0, {{100, 100, 100, 95}}, {100, 95}},
      {"U-5", 0, {{100, 100, 100, 105}}, {100, 105}},
      {"U-0", 0, {{100, 100, 100, 100}}, {100, 100}},
      {"U-", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"U+;", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"U40000", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"U-40000", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"U32767", 0, {{100, 100, 100, 0}}, {100, -32667}},
      {"U65535", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"u5d5", 0, {{100, 95, 100, 100}}, {100, 100}},
      {"u5;d5", 0, {{100, 95, 100, 100}}, {100, 100}},
      // The eight directions.
      {"R3", 0, {{100, 100, 103, 100}}, {103, 100}},
      {"L3", 0, {{97, 100, 100, 100}}, {97, 100}},
      {"D3", 0, {{100, 100, 100, 103}}, {100, 103}},
      {"e3", 0, {{100, 100, 103, 97}}, {103, 97}},
      {"F2", 0, {{100, 100, 102, 102}}, {102, 102}},
      {"G2", 0, {{100, 100, 98, 102}}, {98, 102}},
      {"H2", 0, {{100, 100, 98, 98}}, {98, 98}},
      {"h-2", 0, {{100, 100, 102, 102}}, {102, 102}},
      // Flags.
      {"NU10", 0, {{100, 100, 100, 90}}, {100, 100}},
      {"BU10", 0, {}, {100, 90}},
      {"NBU5", 0, {}, {100, 100}},
      {"B;U10", 0, {}, {100, 90}},
      {"B U10", 0, {}, {100, 90}},
      {"n,u10", 0, {{100, 100, 100, 90}}, {100, 100}},
      {"BU10U5", 0, {{100, 90, 100, 85}}, {100, 85}},
      {"BC5U10", 0, {{100, 100, 100, 90}}, {100, 90}, 5},
      {"B", 0, {}, {100, 100}},
      {"BM200,200U5", 0, {{200, 200, 200, 195}}, {200, 195}},
      // Colour.
      {"C20U5", 0, {{100, 100, 100, 95}}, {100, 95}, 4},
      {"C65535U1", 0, {{100, 100, 100, 99}}, {100, 99}, 15},
      {"C65534U1", 0, {{100, 100, 100, 99}}, {100, 99}, 14},
      {"c 3 u1", 0, {{100, 100, 100, 99}}, {100, 99}, 3},
      {"C", 5, {}, {100, 100}},
      {"C70000", 5, {}, {100, 100}},
      {"C65536", 5, {}, {100, 100}},
      {"C-1", 5, {}, {100, 100}},
      {"C+1", 5, {}, {100, 100}},
      // Scale.
      {"S8U5", 0, {{100, 100, 100, 90}}, {100, 90}},
      {"S255U1", 0, {{100, 100, 100, 37}}, {100, 37}},
      {"S2U3", 0, {{100, 100, 100, 99}}, {100, 99}},
      {"S2D3", 0, {{100, 100, 100, 101}}, {100, 101}},
      {"S3U3", 0, {{100, 100, 100, 98}}, {100, 98}},
      {"S3D3", 0, {{100, 100, 100, 102}}, {100, 102}},
      {"S1U3", 0, {{100, 100, 100, 100}}, {100, 100}},
      {"S0", 5, {}, {100, 100}},
      {"S256", 5, {}, {100, 100}},
      {"S", 5, {}, {100, 100}},
      // Angles.
      {"A4", 5, {}, {100, 100}},
      {"A", 5, {}, {100, 100}},
      {"TA361", 5, {}, {100, 100}},
      {"TA-361", 5, {}, {100, 100}},
      {"T", 5, {}, {100, 100}},
      {"TB", 5, {}, {100, 100}},
      {"TA", 5, {}, {100, 100}},
      {"TA;", 5, {}, {100, 100}},
      {"TA360U2", 0, {{100, 100, 100, 98}}, {100, 98}},
      {"TA-360U2", 0, {{100, 100, 100, 98}}, {100, 98}},
      {"t a 90U10", 0, {{86, 100, 100, 100}}, {86, 100}},
      {"A1U10", 0, {{86, 100, 100, 100}}, {86, 100}},
      {"A1R10", 0, {{100, 93, 100, 100}}, {100, 93}},
      {"A2U10", 0, {{100, 100, 100, 110}}, {100, 110}},
      {"A3U10", 0, {{100, 100, 114, 100}}, {114, 100}},
      {"TA45U10", 0, {{90, 93, 100, 100}}, {90, 93}},
      // 150 x 1.36999988555908203125 = 205.49998: 205 pixels left, not 206.
      {"BM400,100A1U150", 0, {{195, 100, 400, 100}}, {195, 100}},
      {"BM400,100TA-90D150", 0, {{195, 100, 400, 100}}, {195, 100}},
      {"A0U1", 0, {{100, 100, 100, 99}}, {100, 99}},
      // Moves to a point.
      {"M10,20", 0, {{100, 100, 10, 20}}, {10, 20}},
      {"M+10,-20", 0, {{100, 100, 110, 80}}, {110, 80}},
      {"M-10,20", 0, {{100, 100, 90, 120}}, {90, 120}},
      {"M10,+5", 0, {{100, 100, 10, 5}}, {10, 5}},
      {"M 10 , 20", 0, {{100, 100, 10, 20}}, {10, 20}},
      {"m10,20", 0, {{100, 100, 10, 20}}, {10, 20}},
      {"A1M10,20", 0, {{100, 100, 10, 20}}, {10, 20}},      // absolute: not rotated
      {"S8M10,20", 0, {{100, 100, 10, 20}}, {10, 20}},      // nor scaled
      {"S8M+1,2", 0, {{100, 100, 102, 104}}, {102, 104}},   // relative: scaled
      {"A1M+0,-10", 0, {{86, 100, 100, 100}}, {86, 100}},   // and rotated
      {"NM10,20", 0, {{100, 100, 10, 20}}, {100, 100}},
      {"M10", 5, {}, {100, 100}},
      {"M", 5, {}, {100, 100}},
      {"M10,", 5, {}, {100, 100}},
      {"M10, ", 5, {}, {100, 100}},
      {"M10,;", 5, {}, {100, 100}},
      {"M,5", 5, {}, {100, 100}},
      {"M10;20", 5, {}, {100, 100}},
      {"M40000,5", 5, {}, {100, 100}},
      // Leaving the picture: only the visible part, the cursor goes off it.
      {"U200D50", 0, {{100, 0, 100, 100}}, {100, -50}},
      {"BM700,50L100", 0, {{600, 50, 639, 50}}, {600, 50}},
      // Faults keep what came before.
      {"U5Z", 5, {{100, 100, 100, 95}}, {100, 95}},
      {"U5 5", 5, {{100, 100, 100, 95}}, {100, 95}},
      {"U700000", 5, {{100, 100, 100, 99}}, {100, 99}},
      {"U5\rU5", 5, {{100, 100, 100, 95}}, {100, 95}},
      {"U- 5", 5, {{100, 100, 100, 99}}, {100, 99}},
      {"C5R2S0", 5, {{100, 100, 102, 100}}, {102, 100}, 5},
      {"5", 5, {}, {100, 100}},
      {"?", 5, {}, {100, 100}},
      {"Q", 5, {}, {100, 100}},
      {"\x80", 5, {}, {100, 100}},
      {"P", 5, {}, {100, 100}},
      {"P1", 5, {}, {100, 100}},
      {"P1,", 5, {}, {100, 100}},
      {"P1;2", 5, {}, {100, 100}},
      {"X", 5, {}, {100, 100}},
  });
}

// Shows that a macro is not undone as a whole when it fails: everything ahead of the bad command
// has already taken effect.
TEST(DrawMacroParsing, SettingsBeforeAFaultStayInForce) {
  Fresh fresh;
  Display& display = *fresh.display;
  // TB is the malformed command. The colour, scale, angle and stroke in front of it are all
  // carried out first.
  EXPECT_EQ(ErrorOf([&] { display.DrawMacro("C5S8TA30U1TB"); }), 5);
  EXPECT_EQ(display.GetDrawSettings().drawColour, 5);
  EXPECT_EQ(display.GetDrawSettings().scale, 8);
  EXPECT_EQ(display.GetDrawSettings().angleDegrees, 30);
  EXPECT_FLOAT_EQ(display.GetDrawSettings().angleRadians, 0.5235988f);
  // The flags do not outlive a call; scale, angle and colour do.
  display.DrawMacro("TA0B");
  display.DrawMacro("U1");
  // U1 at 30 degrees is 0.69 left and 0.87 up, rounded to 1 and 1 and then doubled by S8, which
  // gives (100, 100) to (98, 98). After TA0 the second U1 runs from (98, 98) to (98, 96). Had the
  // B of the call before still been in force, only three pixels would be found.
  EXPECT_EQ(display_test::PixelsOfColour(display.GetPicture(), 5, 0, 0, 639, 349).size(), 5u);  // two lines of three pixels sharing (98, 98)
}

// Scale and angle belong to the display and outlast both a mode change and a cleared screen, while
// the drawing colour returns to 15 with the mode.
TEST(DrawMacroParsing, SettingsPersistAcrossCallsAndModeResetsOnlyTheColour) {
  Fresh fresh;
  Display& display = *fresh.display;
  display.DrawMacro("C3S8A1");
  display.SetScreenMode(9);
  EXPECT_EQ(display.GetDrawSettings().drawColour, 15);
  EXPECT_EQ(display.GetDrawSettings().scale, 8);
  // A counts quarter turns, so A1 is held as 90 degrees in the same setting that TA writes.
  EXPECT_EQ(display.GetDrawSettings().angleDegrees, 90);
  display.ClearScreen();
  EXPECT_EQ(display.GetDrawSettings().scale, 8);
}

// Runs the setup and the move as two separate calls, so the scale and angle must be carried from
// the first into the second.
TEST(DrawMacroScaleAndRotation, PixelCountsAndEndPoints) {
  struct Case {
    const char* setup;
    const char* macro;
    // Counts the start pixel too, so a stroke of 10 steps has 11 pixels.
    std::size_t pixels;
    GraphicsCursor end;
  };
  // With TA90, 10 up becomes 13.7, rounded to 14 steps left and 15 pixels. 10 right becomes 7
  // steps up and 8 pixels, so a length loses on the vertical what it gains on the horizontal.
  const Case cases[] = {
      {"", "S8U5", 11, {100, 90}},
      {"TA90", "U10", 15, {86, 100}},   // 14 left
      {"TA90", "R10", 8, {100, 93}},    // 7 up
      {"TA90S8", "U5", 15, {86, 100}},  // rotated to 7 left first, then scaled to 14
      {"TA-90", "U10", 15, {114, 100}},
      {"TA180", "R10", 11, {90, 100}},
      {"S4TA0", "E3", 4, {103, 97}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " then " + c.macro);
    Fresh fresh;
    fresh.display->DrawMacro(c.setup);
    fresh.display->DrawMacro(c.macro);
    EXPECT_EQ(LitPixels(fresh.display->GetPicture()).size(), c.pixels);
    EXPECT_EQ(fresh.display->GetGraphicsCursor(), c.end);
  }
}

TEST(DrawMacroReferences, SubMacrosRunInPlaceAndNest) {
  MacroVariables variables;
  // AddString returns the bytes that refer to the stored text, ready to be put after an X. They
  // are not the text itself.
  const std::string up5 = variables.AddString("U5");
  // Holds a reference to up5 inside its own text, so up5 has to be added first.
  const std::string left1ThenUp5 = variables.AddString("L1X" + up5);
  const std::string blankThenMove = variables.AddString("B");
  const std::string colour = variables.AddString("C4");
  // A reference is a type byte, 3 for a string, followed by four bytes of handle. One cut short,
  // one with an unknown handle and one of another type all give error 5. The lengths passed to
  // std::string are needed because the handles contain zero bytes, at which a plain literal would
  // end. A sub-macro's moves survive a later error: 1 and then 5 up leave the cursor at y 94
  // before the Z fails.
  RunCases(
      {
          {"R2X" + up5 + "R3", 0, {{100, 100, 102, 100}, {102, 100, 102, 95}, {102, 95, 105, 95}}, {105, 95}},
          {"X" + left1ThenUp5, 0, {{100, 100, 99, 100}, {99, 100, 99, 95}}, {99, 95}},
          {"BX" + up5, 0, {}, {100, 95}},                     // the sub-macro shares the flags
          {"X" + blankThenMove + "U2", 0, {{100, 100, 100, 98}}, {100, 98}},  // cleared after the X
          {"X" + colour + "U1", 0, {{100, 100, 100, 99}}, {100, 99}, 4},
          {"x" + up5, 0, {{100, 100, 100, 95}}, {100, 95}},
          {"X " + up5, 5, {}, {100, 100}},
          {"X\x03", 5, {}, {100, 100}},
          {std::string("X\x03\x00\x00\x00", 5), 5, {}, {100, 100}},
          {std::string("X\x03\x09\x00\x00\x00", 6), 5, {}, {100, 100}},  // no such variable
          {std::string("X\x04\x00\x00\x00\x00", 6), 5, {}, {100, 100}},  // not a string
          {"U1X" + up5 + "Z", 5, {{100, 100, 100, 94}}, {100, 94}},
      },
      &variables);
  // Without variables every reference is malformed.
  RunCases({{"X" + up5, 5, {}, {100, 100}}});
}

TEST(DrawMacroReferences, AMacroCallingItselfRunsOutOfRoom) {
  MacroVariables variables;
  // The first string added gets handle 0, so it can name itself.
  const std::string self = variables.AddString(std::string("U1X\x03\x00\x00\x00\x00", 8));
  Fresh fresh;
  // The outer text is only the X and makes no move itself, so the number of one-pixel moves equals
  // the number of nested runs. Error 7 is raised when one more is asked for.
  EXPECT_EQ(ErrorOf([&] { fresh.display->DrawMacro("X" + self, &variables); }), 7);
  // Every level up to the limit took its one-pixel move before nesting further.
  EXPECT_EQ(fresh.display->GetGraphicsCursor(), (GraphicsCursor{100, 100 - MacroInterpreter::kMaxNesting}));
}

// A value fetched from a variable is rounded to a whole number with halves to even, and then meets
// the same limits as a number written in the macro.
TEST(DrawMacroReferences, ReferencedNumbersAreRoundedAndRangeChecked) {
  MacroVariables variables;
  const std::string six = variables.AddNumber(5.5L);     // rounds to 6
  const std::string two = variables.AddNumber(2.5L);     // rounds to 2
  const std::string twenty = variables.AddNumber(20);
  const std::string minusOne = variables.AddNumber(-1);
  const std::string zero = variables.AddNumber(0);
  const std::string big = variables.AddNumber(40000);
  // Far beyond any integer type, so the range has to be tested before the value is converted.
  const std::string huge = variables.AddNumber(1e30L);
  // Rounds to 90, so U10 must turn exactly as it does after TA90 and end 14 to the left.
  const std::string ninety = variables.AddNumber(90.4L);
  const std::string minusThree = variables.AddNumber(-3);
  const std::string text = variables.AddString("U1");
  // The same value can be harmless or an error depending on the command: 1e30 makes U fall back to
  // 1 but makes C fail. A minus in the text negates the value, so "U-=" with 2.5 goes 2 down. For
  // M the sign in the text decides between absolute and relative, giving (20, 6) without it and
  // (120, 106) with a plus.
  RunCases(
      {
          {"U=" + six, 0, {{100, 100, 100, 94}}, {100, 94}},
          {"U=" + two, 0, {{100, 100, 100, 98}}, {100, 98}},
          {"U =" + two, 0, {{100, 100, 100, 98}}, {100, 98}},
          {"U-=" + two, 0, {{100, 100, 100, 102}}, {100, 102}},
          {"U=" + minusThree, 0, {{100, 100, 100, 103}}, {100, 103}},
          {"U=" + big, 0, {{100, 100, 100, 99}}, {100, 99}},     // above 32767: absent
          {"U=" + huge, 0, {{100, 100, 100, 99}}, {100, 99}},
          {"C=" + twenty + "U1", 0, {{100, 100, 100, 99}}, {100, 99}, 4},
          {"C=" + minusOne, 5, {}, {100, 100}},
          {"C=" + huge, 5, {}, {100, 100}},
          {"S=" + zero, 5, {}, {100, 100}},
          {"S=" + two + "U4", 0, {{100, 100, 100, 98}}, {100, 98}},
          {"TA=" + ninety + "U10", 0, {{86, 100, 100, 100}}, {86, 100}},
          {"M=" + twenty + ",=" + six, 0, {{100, 100, 20, 6}}, {20, 6}},
          {"M+=" + twenty + ",=" + six, 0, {{100, 100, 120, 106}}, {120, 106}},
          {"U=" + text, 5, {}, {100, 100}},  // a string where a number goes
          {"U=5", 5, {}, {100, 100}},
          {"U=", 5, {}, {100, 100}},
      },
      &variables);
  // With no variables even a well-formed reference to a number is an error, and the U in front of
  // it does not move.
  RunCases({{"U=" + six, 5, {}, {100, 100}}});
}

// --- area fill ------------------------------------------------------------------

struct FillTest : ::testing::Test {
  FakeScreen screen;
  std::unique_ptr<Display> display = std::make_unique<Display>(screen);
  void SetUp() override {
    display->SetScreenMode(9);
    // The outline is closed and lies clear of the picture's edge, so a fill started inside can be
    // stopped by nothing but the boundary colour.
    display->DrawMacro("BM10,10R20D10L20U10");  // a box from (10, 10) to (30, 20) in 15
  }
  // Searches the whole picture and not just the box, so paint that leaks out is seen.
  PointSet Colour(int colour) const { return display_test::PixelsOfColour(display->GetPicture(), colour, 0, 0, 639, 349); }
  // The 19 x 9 = 171 pixels strictly inside the outline, without the outline itself.
  static PointSet Interior() {
    PointSet points;
    for (int y = 11; y <= 19; ++y)
      for (int x = 11; x <= 29; ++x) points.insert({x, y});
    return points;
  }
};

TEST_F(FillTest, PaintsInsideTheBoundaryAndLeavesTheCursor) {
  display->DrawMacro("BM15,15P4,15");
  EXPECT_EQ(Colour(4), Interior());
  // The outline is unharmed: two rows of 21 pixels and 9 more on each upright side, 60 together.
  // The next check adds the 171 inside, which leaves no room for paint elsewhere.
  EXPECT_EQ(Colour(15).size(), 2u * 21 + 2u * 9);
  EXPECT_EQ(LitPixels(display->GetPicture()).size(), Interior().size() + 60);
  EXPECT_EQ(display->GetGraphicsCursor(), (GraphicsCursor{15, 15}));
}

TEST_F(FillTest, ColoursInsideArePaintedOverAndThePaintColourIsNoObstacle) {
  // The wall splits the inside in two. A fill that took pixels already in its own colour as a
  // barrier would never reach x 21 to 29 from its start at (12, 12).
  display->DrawLine(20, 11, 20, 19, 4);  // a wall of the paint colour
  display->SetPixel(25, 15, 9);
  display->DrawMacro("BM12,12P20,15");   // 20 AND 15 = 4
  EXPECT_EQ(Colour(4), Interior());
}

TEST_F(FillTest, PaintEqualToBoundaryFillsSolid) {
  display->DrawMacro("BM15,15P15,15");
  // The outline and the inside are now one colour, so the whole 21 x 11 block is counted. Each
  // painted pixel also turns into a boundary pixel, which must not end the fill early.
  EXPECT_EQ(Colour(15).size(), 21u * 11);
}

TEST_F(FillTest, TheBoundaryColourDecidesWhereItStops) {
  display->DrawMacro("BM15,15P4,7");  // no pixel has colour 7: the box is painted too
  EXPECT_EQ(Colour(4).size(), static_cast<std::size_t>(kPictureSize));
}

TEST_F(FillTest, StartOnTheBoundaryOrOffThePicturePaintsNothing) {
  // A full copy of the pixels. The macros below run one after another on the same display, and
  // each must leave it exactly like this.
  const Picture before = display->GetPicture();
  // An "M" with a sign is relative: from (0, 0) it reaches the negative side.
  for (const char* macro : {"BM10,15P4,15", "BM0,0BM-1,+15P4,15", "BM640,0P4,15", "BM0,350P4,15", "BM0,0BM+5,-3P4,15"}) {
    SCOPED_TRACE(macro);
    // A start that cannot be painted is no error; the command simply does nothing.
    EXPECT_EQ(ErrorOf([&] { display->DrawMacro(macro); }), 0);
    EXPECT_EQ(display->GetPicture().pixels, before.pixels);
  }
}

TEST_F(FillTest, NumbersAroundTheCommaMayHaveBlanks) {
  display->DrawMacro("BM15,15p 4 , 15");
  EXPECT_EQ(Colour(4), Interior());
}

// Covers the case where the store of runs still to be painted is too small for the picture: the
// fill must stop with an error and leave a partly painted picture.
TEST(FillStorage, ManyParallelCorridorsRunOutOfRoomCleanly) {
  FakeScreen screen;
  auto display = std::make_unique<Display>(screen);
  display->SetScreenMode(9);
  // Every odd row is a comb of one-pixel openings between boundary pixels: each
  // painted row finds 320 separate runs next to it.
  for (int y = 1; y < kPictureHeight; y += 2)
    for (int x = 0; x < kPictureWidth; x += 2) display->SetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 15);
  EXPECT_EQ(ErrorOf([&] { display->DrawMacro("BM0,0P4,15R1"); }), 7);
  // The open pixels are 175 even rows of 640 and 175 odd rows with 320 openings, 168000 in all.
  // The count must fall between none and that number.
  const PointSet painted = display_test::PixelsOfColour(display->GetPicture(), 4, 0, 0, 639, 349);
  EXPECT_FALSE(painted.empty());  // what was painted stays
  EXPECT_LT(painted.size(), 175u * 640 + 175u * 320);  // short of every open pixel
  EXPECT_TRUE(painted.count({0, 0}));
  EXPECT_EQ(display->GetGraphicsCursor(), (GraphicsCursor{0, 0}));  // the R1 after it never ran
}

// The counterpart of the comb above: large plain areas leave few runs waiting, so both fills must
// finish within the same limit.
TEST(FillStorage, AnOpenPictureNeedsLittleRoom) {
  FakeScreen screen;
  auto display = std::make_unique<Display>(screen);
  display->SetScreenMode(9);
  // Leaves the graphics cursor at the centre, which is where the first P starts without a move.
  display->DrawCircle(320, 175, 150);
  display->DrawMacro("P9,15");  // from the centre, inside the circle
  display->DrawMacro("BM0,0P2,15");  // outside it
  // Outline, inside and outside together cover the picture, so a single pixel still in colour 0
  // would mean that a fill stopped early.
  EXPECT_EQ(display_test::PixelsOfColour(display->GetPicture(), 0, 0, 0, 639, 349).size(), 0u);
}

// --- the application's figures ---------------------------------------------------

TEST(DrawMacroApplication, FiguresGiveTheirLinesAndEndPoints) {
  struct Case {
    std::string macro;
    std::optional<GraphicsCursor> start;  // none: continues from the last macro
    // Setting the mode puts the drawing colour back to 15, which the macros without a c command
    // depend on.
    bool modeBefore;                      // a SetScreenMode precedes it
    std::vector<Segment> lines;
    GraphicsCursor end;
    std::uint8_t colour;
  };
  // Lists the sides in one fixed order, whichever way the macro goes round, since only the set of
  // pixels is compared.
  auto rectangle = [](int x0, int y0, int x1, int y1) {
    return std::vector<Segment>{{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
  };
  auto column = [](int x, int top) { return std::vector<Segment>{{x, top, x, 320}}; };
  std::vector<Case> cases = {
      {"l300;u300;r300;d300;", GraphicsCursor{300, 320}, true, rectangle(0, 20, 300, 320), {300, 320}, 15},
      {"l300;", GraphicsCursor{300, 45}, true, {{300, 45, 0, 45}}, {0, 45}, 15},
      {"r250;u200;l250;d200;", GraphicsCursor{350, 250}, true, rectangle(350, 50, 600, 250), {350, 250}, 15},
      {"u242;e68;d310;l68;", GraphicsCursor{50, 320}, true,
       {{50, 320, 50, 78}, {50, 78, 118, 10}, {118, 10, 118, 320}, {118, 320, 50, 320}}, {50, 320}, 15},
      {"r68;d50;l68;d40;r68;d35;l68;d30;r68;d25;l68;d20;r68;", GraphicsCursor{50, 77}, true,
       {{50, 77, 118, 77}, {118, 77, 118, 127}, {118, 127, 50, 127}, {50, 127, 50, 167}, {50, 167, 118, 167},
        {118, 167, 118, 202}, {118, 202, 50, 202}, {50, 202, 50, 232}, {50, 232, 118, 232}, {118, 232, 118, 257},
        {118, 257, 50, 257}, {50, 257, 50, 277}, {50, 277, 118, 277}},
       {118, 277}, 15},
      {"d15;l68;d15;r68;", std::nullopt, false,
       {{118, 277, 118, 292}, {118, 292, 50, 292}, {50, 292, 50, 307}, {50, 307, 118, 307}}, {118, 307}, 15},
  };
  // Paired by index with stringUp: the column of each line and how far it reaches above row 77.
  const int stringX[] = {58, 68, 79, 90, 100, 110};
  const int stringUp[] = {7, 16, 27, 39, 49, 59};
  for (const char* colour : {"c14", "c13"})
    for (int i = 0; i < 6; ++i) {
      const std::string up = std::to_string(stringUp[i]);
      // The macro goes up, comes back down over the same pixels and then goes 243 on to row 77 +
      // 243 = 320. With x 58 and 7 up the column runs from row 70 to 320. The third character of
      // "c14" or "c13" tells the two colours apart.
      cases.push_back({std::string(colour) + "u" + up + "d" + up + "d243;", GraphicsCursor{static_cast<std::int16_t>(stringX[i]), 77}, false,
                       column(stringX[i], 77 - stringUp[i]), {static_cast<std::int16_t>(stringX[i]), 320},
                       static_cast<std::uint8_t>(colour[2] == '4' ? 14 : 13)});
    }
  // The c15 is needed because the lines before it left the colour at 13 and no mode change comes
  // in between. The next case names no colour and relies on this one, so the two must stay in this
  // order.
  cases.push_back({"c15r200;d193;l200;u193;", GraphicsCursor{200, 50}, false, rectangle(200, 50, 400, 243), {200, 50}, 15});
  cases.push_back({"r305;d20;l305;u20;", GraphicsCursor{200, 290}, false, rectangle(200, 290, 505, 310), {200, 290}, 15});

  FakeScreen screen;
  auto display = std::make_unique<Display>(screen);
  display->SetScreenMode(9);
  PointSet expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro);
    if (c.modeBefore) display->SetScreenMode(9);
    // A case with a start begins on an empty picture. One without keeps both the picture and the
    // expected set, so its lines are added to those of the case before.
    if (c.start) {
      display->ClearScreen();
      expected.clear();
      // Lights the start pixel as well as placing the cursor. The first stroke begins there and
      // paints over it, so it needs no entry of its own in expected.
      display->PlotPoint(c.start->x, c.start->y);
    }
    display->DrawMacro(c.macro);
    const PointSet own = SegmentPixels(c.lines);
    expected.insert(own.begin(), own.end());
    EXPECT_EQ(LitPixels(display->GetPicture()), expected);
    // For a continued case the colour count covers the earlier lines too. That works because the
    // one such case draws in 15, like the case it continues.
    EXPECT_EQ(display_test::PixelsOfColour(display->GetPicture(), c.colour, 0, 0, 639, 349).size(),
              c.start ? own.size() : expected.size());
    EXPECT_EQ(display->GetGraphicsCursor(), c.end);
  }
}

}  // namespace
}  // namespace hm
