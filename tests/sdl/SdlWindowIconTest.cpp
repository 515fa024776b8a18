// SPDX-License-Identifier: GPL-2.0-or-later
// The window icon: drawn from the same lines of desktop/icon.draw that the build
// hands to "harmonimeter draw" for the installed icons, and shrunk with
// transparency for the window.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Statements.hpp"
#include "platform/NullScreen.hpp"
#include "hosts/sdl/WindowIcon.hpp"

namespace hm {
namespace {

// Two things are checked about the icon: that DrawIcon paints the same pixels as the statements in
// desktop/icon.draw, and that ShrinkIcon reduces blocks of a picture to RGBA pixels. Both tests
// draw or take their palette from a Display on a NullScreen, so no window is needed. SetScreenMode
// comes before any drawing or palette use.
constexpr std::int16_t kMode9 = 9;

// Each line that is neither empty nor starts with # becomes one statement, in file order. A file
// that cannot be opened gives an empty list and no error, so the caller has to check the size.
std::vector<DrawStatement> IconStatements() {
  std::ifstream file(std::string(HM_SOURCE_DIR) + "/desktop/icon.draw");
  std::vector<DrawStatement> statements;
  std::string line;
  while (std::getline(file, line))
    if (!line.empty() && line[0] != '#') statements.push_back(ParseDrawStatement(line));
  return statements;
}

TEST(WindowIcon, IsThePictureTheDrawStatementsMakeWithinItsSquare) {
  const std::vector<DrawStatement> statements = IconStatements();
  ASSERT_GT(statements.size(), 10u) << "desktop/icon.draw was not read";

  NullScreen drawnScreen, iconScreen;
  Display drawn(drawnScreen), icon(iconScreen);
  drawn.SetScreenMode(kMode9);
  icon.SetScreenMode(kMode9);
  ASSERT_FALSE(RunDrawStatements(drawn, statements).has_value());
  DrawIcon(icon);

  // A plain truth check keeps a mismatch from printing both pixel arrays in full.
  EXPECT_TRUE(drawn.GetPicture().pixels == icon.GetPicture().pixels);
  int outside = 0;
  // The icon's square sits at the picture's top left corner, so a pixel is outside as soon as
  // either coordinate reaches kIconSide.
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      if ((x >= kIconSide || y >= kIconSide) && icon.GetPicture().At(x, y) != 0) ++outside;
  EXPECT_EQ(outside, 0) << "pixels drawn outside the icon's square are cut off";
}

TEST(WindowIcon, ShrinksEachBlockToItsOpaqueShareAndMeanColour) {
  struct Case {
    const char* name;
    int blockX, blockY;                 // the block, in window icon pixels
    std::vector<std::uint8_t> colours;  // its pixels, row by row; missing ones are colour 0
    // Alpha is the share of the block's 16 pixels that are not colour 0, while the colour is the
    // mean of those pixels alone. One red (170, 0, 0) and one blue (0, 0, 170) give 85, 0, 85 with
    // alpha 2 * 255 / 16, rounded to 32.
    std::array<std::uint8_t, 4> rgba;
  };
  const Case cases[] = {
      {"transparent", 0, 0, {}, {0, 0, 0, 0}},
      {"all light blue", 0, 0, std::vector<std::uint8_t>(16, 9), {0x55, 0x55, 0xFF, 255}},
      {"half white", 63, 0, std::vector<std::uint8_t>(8, 15), {255, 255, 255, 128}},
      {"one red, one blue, rest clear", 0, 63, {4, 1}, {85, 0, 85, 32}},
      {"three brown, one clear", 63, 63, {6, 6, 6}, {0xAA, 0x55, 0x00, 48}},
  };
  NullScreen screen;
  Display display(screen);
  display.SetScreenMode(kMode9);  // the default palette
  for (const Case& c : cases) {
    // A new picture for each case keeps the previous block's pixels out of the count of changed
    // pixels below.
    Picture picture;
    for (std::size_t i = 0; i < c.colours.size(); ++i) {
      const int x = c.blockX * kIconShrink + static_cast<int>(i) % kIconShrink;
      const int y = c.blockY * kIconShrink + static_cast<int>(i) / kIconShrink;
      picture.pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = c.colours[i];
    }
    const WindowIconPixels shrunk = ShrinkIcon(picture, display.GetPalette());
    // Window icon pixels lie row by row with four bytes each, so block (63, 0) starts at byte 252.
    const std::size_t at = static_cast<std::size_t>((c.blockY * kWindowIconSide + c.blockX) * 4);
    const std::array<std::uint8_t, 4> rgba = {shrunk[at], shrunk[at + 1], shrunk[at + 2], shrunk[at + 3]};
    EXPECT_EQ(rgba, c.rgba) << c.name;
    // Clear pixels must be zero in their colour bytes too, not just in alpha.
    int elsewhere = 0;
    for (std::size_t i = 0; i < shrunk.size(); ++i)
      if ((i < at || i >= at + 4) && shrunk[i] != 0) ++elsewhere;
    EXPECT_EQ(elsewhere, 0) << c.name << ": other window icon pixels changed";
  }
}

}  // namespace
}  // namespace hm
