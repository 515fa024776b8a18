// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DisplayTestSupport.hpp"
#include "hosts/browser/ScreenText.hpp"

namespace hm {
namespace {

// Text written on the picture reads back from it, in any colour, with lines,
// frames and the line editor's block around it.
TEST(ScreenText, ReadsTheTextGridBack) {
  struct Case {
    const char* name;
    std::function<void(Display&)> draw;
    int row;  // 1-based
    std::string expected;
  };
  // Gives back a step that runs later, in the loop, so it keeps copies of its arguments. The
  // copied view still points at the caller's text, which must outlive the step, as the literals
  // below do.
  const auto print = [](int row, int column, int colour, std::string_view text) {
    return [=](Display& display) {
      display.LocateCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
      display.SetColors(static_cast<std::int16_t>(colour), 0);
      display.PrintText(text, false);
    };
  };
  const Case cases[] = {
      {"white text", print(7, 10, 15, "1. About HM 2.1"), 7, "         1. About HM 2.1"},
      {"yellow text", print(3, 1, 14, "Harmonimeter 2.1"), 3, "Harmonimeter 2.1"},
      {"a code page 437 letter", print(1, 1, 15, "caf\x82"), 1, "caf\xC3\xA9"},
      {"nothing written", [](Display&) {}, 12, ""},
      {"a frame beside the text",
       [&](Display& display) {
         print(10, 10, 15, "2. Tune")(display);
         display.PlotPoint(300, 320);
         // The frame's left edge runs at x 0 through the first cell of row 10, which reads as a
         // blank; the right edge lies past the text, and blanks at the end of a line are dropped.
         display.DrawMacro("l300;u300;r300;d300;");
       },
       10, "         2. Tune"},
      {"a line through the text leaves the crossed cells blank",
       [&](Display& display) {
         print(5, 1, 15, "ab cd")(display);
         // Cells are 8 wide, so x 16 to 39 crosses columns 3 to 5: the space, c and d.
         display.DrawLine(16, 60, 39, 60, 12);
       },
       5, "ab"},
      {"the line editor's block over a letter",
       [&](Display& display) {
         print(20, 6, 9, "Enter?")(display);
         // Column 11 holds the question mark, as the text starts in column 6.
         display.LocateCursor(20, 11);
         display.InvertCursorCell();
       },
       20, "     Enter?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display_test::FakeScreen screen;
    Display display(screen);
    display.SetScreenMode(Display::kGraphicsMode);
    c.draw(display);
    const auto lines = ScreenTextLines(display.GetPicture());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.row - 1)], c.expected);
  }
}

}  // namespace
}  // namespace hm
