// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/ExpectedScreens.hpp"

#include <utility>
#include <vector>

#include "display/Glyphs.hpp"

namespace hm::expected {
namespace {

// Colour numbers as stored in the picture. The screens below are plotted pixel by pixel through
// Canvas::Set and do not call the drawing methods of Display.
constexpr std::uint8_t kLightBlue = 9, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15, kRed = 4;

// Displacements with dx >= 0 and dy >= 0 of the two outlines; the rest are mirrors.
const std::vector<std::pair<int, int>> kRadius4 = {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 1}, {4, 0}};
// The outlines are wider than they are tall: this one reaches 6 to the side but only 4 up and
// down.
const std::vector<std::pair<int, int>> kRadius6 = {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 1}, {6, 0}};

// x is the column of a string and h is how far it starts above row 77, so string 1 runs from row
// 77 - 59 = 18 down to 320.
struct StringLine {
  int x, h;
};
// Strings 1 to 6.
constexpr std::array<StringLine, 6> kStrings = {{{110, 59}, {100, 49}, {90, 39}, {79, 27}, {68, 16}, {58, 7}}};

}  // namespace

// Points off the picture are ignored, so the shapes need no clipping of their own. Pixels are
// stored row by row: (5, 2) is at 2 x 640 + 5 = 1285.
void Canvas::Set(int x, int y, std::uint8_t colour) {
  if (x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight)
    picture_.pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = colour;
}

// Takes the ends in either order and includes both.
void Canvas::Horizontal(int x1, int x2, int y, std::uint8_t colour) {
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) Set(x, y, colour);
}

void Canvas::Vertical(int x, int y1, int y2, std::uint8_t colour) {
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) Set(x, y, colour);
}

void Canvas::Rectangle(int left, int top, int right, int bottom, std::uint8_t colour) {
  Horizontal(left, right, top, colour);
  Horizontal(left, right, bottom, colour);
  Vertical(left, top, bottom, colour);
  Vertical(right, top, bottom, colour);
}

// Radius 4 has its own table, and any other value gets the outline of radius 6. Mirroring plots a
// point with a zero offset twice, which changes nothing.
void Canvas::Circle(int cx, int cy, int radius, std::uint8_t colour) {
  for (auto [dx, dy] : radius == 4 ? kRadius4 : kRadius6)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) Set(cx + sx * dx, cy + sy * dy, colour);
}

void Canvas::Text(int row, int column, std::string_view text, std::uint8_t colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Rows and columns count from 1 and a cell is 8 x 14 pixels, so row 3, column 6 starts at (40,
    // 28).
    const int left = 8 * (column - 1 + static_cast<int>(i)), top = 14 * (row - 1);
    // Without the cast a character above 127 could be negative where char is signed, and would
    // index in front of the table.
    const auto byte = static_cast<std::uint8_t>(text[i]);
    // The highest bit is the leftmost pixel. Clear bits write 0, so a text, blanks included, wipes
    // whatever was in its cells.
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 8; ++x) Set(left + x, top + y, ((kGlyphs[byte][y] >> (7 - x)) & 1) ? colour : 0);
  }
}

namespace {

Canvas Menu() {
  Canvas c;
  c.Rectangle(0, 20, 300, 320, kWhite);
  c.Horizontal(0, 300, 45, kWhite);
  c.Text(3, 6, "***                     ***", kLightRed);
  // Must follow the line with the stars, whose blanks cover these columns and would erase the
  // title.
  c.Text(3, 11, "Harmonimeter 2.1", kYellow);
  c.Text(7, 10, "1. About HM 2.1", kWhite);
  c.Text(10, 10, "2. Tune your guitar", kWhite);
  c.Text(13, 10, "3. Exit to DOS", kWhite);
  c.Text(20, 6, "Enter your selection?", kLightBlue);
  return c;
}

}  // namespace

Picture MainMenu() { return Menu().Get(); }

namespace {

constexpr std::array<std::string_view, 6> kStandardLabels = {
    "1. 1st String (high E)", "2. 2nd String (B)", "3. 3rd String (G)",
    "4. 4th String (D)",      "5. 5th String (A)", "6. 6th String (low E)"};

// Only string 1 takes the given colour. The order matters where shapes cross: the strings go over
// the lines across the neck, and the pegs go over the strings.
Canvas Tuning(std::uint8_t firstStringColour, const std::array<std::string_view, 6>& labels = kStandardLabels) {
  Canvas c;
  // The neck: its two long sides, the head's slanted edge and the bottom.
  c.Vertical(50, 78, 320, kWhite);
  // Rises one row for each column, from (50, 78) to (118, 10), and so joins the tops of the two
  // long sides.
  for (int i = 0; i <= 68; ++i) c.Set(50 + i, 78 - i, kWhite);
  c.Vertical(118, 10, 320, kWhite);
  c.Horizontal(50, 118, 320, kWhite);
  for (int y : {77, 127, 167, 202, 232, 257, 277, 292, 307}) c.Horizontal(50, 118, y, kWhite);
  for (std::size_t i = 0; i < kStrings.size(); ++i)
    c.Vertical(kStrings[i].x, 77 - kStrings[i].h, 320, i == 0 ? firstStringColour : kYellow);
  for (int y : {185, 245, 285, 313}) c.Circle(85, y, 4, kWhite);
  // The last peg has its centre at (105, 17), and its outline covers string 1 at (110, 19).
  for (int i = 0; i < 6; ++i) c.Circle(55 + 10 * i, 67 - 10 * i, 6, kWhite);
  c.Rectangle(200, 50, 400, 243, kWhite);
  for (int i = 0; i < 6; ++i) c.Text(5 + 2 * i, 27, labels[static_cast<std::size_t>(i)], kYellow);
  c.Text(17, 27, "7. Exit to main menu", kYellow);
  c.Rectangle(200, 290, 505, 310, kWhite);
  c.Text(22, 27, "Enter the string you wish to tune?", kRed);
  return c;
}

}  // namespace

Picture TuningScreen() { return Tuning(kYellow).Get(); }

Picture TuningScreen(const std::array<std::string_view, 6>& labels) { return Tuning(kYellow, labels).Get(); }

// Draws string 1 once more after the pegs, so that (110, 19), left white by the peg, takes the lit
// colour as well.
Picture TuningScreenLit() {
  Canvas c = Tuning(kLightMagenta);
  c.Vertical(110, 18, 320, kLightMagenta);  // over its peg's pixel too
  return c.Get();
}

Picture AboutScreen(const std::array<std::string_view, 4>& contactLines) {
  Canvas c = Menu();  // the About box is drawn beside the main menu
  c.Rectangle(350, 50, 600, 250, kWhite);
  const char* texts[] = {"HM 2.1 is a very easy to use", "Harmonimeter for any guitar.", "Tuning your guitar is self-",
                         "explanitory. Just type 2 at",  "the main menu.",               "If you find this program ",
                         "useful write to:"};
  for (int i = 0; i < 7; ++i) c.Text(5 + i, 46, texts[i], kYellow);
  for (int i = 0; i < 4; ++i) c.Text(13 + i, 52, contactLines[static_cast<std::size_t>(i)], kWhite);
  // The 29 characters, final blank included, fill columns 46 to 74, which puts the cursor in
  // column 75, just inside the right side of the box at x 600.
  c.Text(20, 46, "Hit enter to return to menu? ", kYellow);
  // The cursor block: the empty cell at row 20, column 75, inverted.
  for (int y = 14 * 19; y < 14 * 20; ++y)
    for (int x = 8 * 74; x < 8 * 75; ++x) c.Set(x, y, 15);
  return c.Get();
}

}  // namespace hm::expected
