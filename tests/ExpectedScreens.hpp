// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tuner's three screens drawn independently of the display services, straight
// from their description: straight lines as loops over pixels, circles from their
// tables of pixel displacements, text cells from the font. The screen tests
// compare the program's snapshots with these, pixel for pixel.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Screen.hpp"

namespace hm::expected {

class Canvas {
 public:
  void Set(int x, int y, std::uint8_t colour);
  void Horizontal(int x1, int x2, int y, std::uint8_t colour);
  void Vertical(int x, int y1, int y2, std::uint8_t colour);
  void Rectangle(int left, int top, int right, int bottom, std::uint8_t colour);
  // Radius 4 or 6 with the default aspect: the two circle shapes the tuner draws.
  void Circle(int cx, int cy, int radius, std::uint8_t colour);
  // Text at a 1-based row and column, each cell replaced by its glyph.
  void Text(int row, int column, std::string_view text, std::uint8_t colour);
  const Picture& Get() const { return picture_; }

 private:
  Picture picture_;
};

Picture MainMenu();
Picture TuningScreen();
// The tuning screen with other labels for strings 1 to 6 (another tuning).
Picture TuningScreen(const std::array<std::string_view, 6>& labels);
// The tuning screen with string 1 (x = 110) lit in colour 13.
Picture TuningScreenLit();
// The main menu with the About screen over it, the contact lines given, and the
// line input's "? " with its cursor block after the last text.
Picture AboutScreen(const std::array<std::string_view, 4>& contactLines);

}  // namespace hm::expected
