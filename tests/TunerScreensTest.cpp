// SPDX-License-Identifier: GPL-2.0-or-later
// The tuner's screens as the program snaps them, compared pixel for pixel with
// their independent drawing in ExpectedScreens.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/BinaryRun.hpp"
#include "tests/ExpectedScreens.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;
using binary_test::Image;

// Lists (up to a few) pixels where the snapshot differs from the expected picture
// shown through the default palette.
std::string Differences(const Image& image, const Picture& expected) {
  constexpr std::uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  std::string listed;
  int count = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const Rgb want = ShownColour(kDefaultPalette[expected.At(x, y)]);
      if (image.Is(x, y, want.red, want.green, want.blue)) continue;
      if (++count <= 8) listed += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return count == 0 ? "" : std::to_string(count) + " pixels differ:" + listed;
}

class TunerScreens : public BinaryTest {
 protected:
  int RunHeadless(const std::string& options) { return Run("--headless " + options).status; }
  std::string Compare(const std::string& snap, const Picture& expected) {
    const Image image = binary_test::ReadPng(folder_ / (snap + ".png"));
    if (image.width != kPictureWidth || image.height != kPictureHeight) return snap + ".png missing or not 640x350";
    return Differences(image, expected);
  }
};

TEST_F(TunerScreens, MainMenu) {
  ASSERT_EQ(RunHeadless("--keys snap=menu"), 0);
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
}

TEST_F(TunerScreens, KeysThatChooseNothingLeaveTheMenu) {
  ASSERT_EQ(RunHeadless("--keys 'a,0,9,enter,esc,left,space,snap=menu'"), 0);
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
}

TEST_F(TunerScreens, TuningScreenAndTheLitString) {
  ASSERT_EQ(RunHeadless("--keys '2,snap=tuning,1,wait=1000,snap=lit,wait=3000,snap=after'"), 0);
  EXPECT_EQ(Compare("tuning", expected::TuningScreen()), "");
  EXPECT_EQ(Compare("lit", expected::TuningScreenLit()), "");
  // Yellow again when the note is over, over its peg's pixel too.
  Picture after = expected::TuningScreen();
  after.pixels[19 * kPictureWidth + 110] = 14;
  EXPECT_EQ(Compare("after", after), "");
}

TEST_F(TunerScreens, KeysThatSelectNoStringRedrawStringOneOnly) {
  // Before any key the peg of string 1 covers the top of its line; any key that
  // selects nothing redraws string 1 in yellow, which changes that pixel alone.
  Picture redrawn = expected::TuningScreen();
  redrawn.pixels[19 * kPictureWidth + 110] = 14;
  for (const char* key : {"8", "0", "a", "space", "enter"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(RunHeadless(std::string("--keys '2,") + key + ",snap=other'"), 0);
    EXPECT_EQ(Compare("other", redrawn), "");
  }
}

TEST_F(TunerScreens, KeySevenReturnsToTheMenuAndTheFigureIsDrawnAnew) {
  ASSERT_EQ(RunHeadless("--keys '2,7,snap=menu,2,snap=tuning'"), 0);
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
  EXPECT_EQ(Compare("tuning", expected::TuningScreen()), "");
}

TEST_F(TunerScreens, TheLabelsFollowTheTuningAsItSpellsItsNotes) {
  ASSERT_EQ(RunHeadless("--tuning half-down --keys '2,snap=tuning'"), 0);
  EXPECT_EQ(Compare("tuning", expected::TuningScreen({"1. 1st String (high Eb)", "2. 2nd String (Bb)",
                                                      "3. 3rd String (Gb)", "4. 4th String (Db)",
                                                      "5. 5th String (Ab)", "6. 6th String (low Eb)"})),
            "");
}

TEST_F(TunerScreens, AHeldNoteKeepsItsStringLit) {
  ASSERT_EQ(RunHeadless("--hold --keys '2,1,wait=60000,snap=held,2,wait=100,snap=next'"), 0);
  EXPECT_EQ(Compare("held", expected::TuningScreenLit()), "") << "still lit after a minute";
  // The next key rests string 1 (over its peg's pixel) and lights string 2.
  const Image next = binary_test::ReadPng(folder_ / "next.png");
  ASSERT_EQ(next.width, kPictureWidth);
  EXPECT_TRUE(next.Is(110, 19, 255, 255, 85)) << "string 1 yellow";
  EXPECT_TRUE(next.Is(100, 200, 255, 85, 255)) << "string 2 lit";
}

TEST_F(TunerScreens, AboutScreenWithAContactFile) {
  const auto contact = folder_ / "contact.txt";
  std::ofstream(contact) << "A. N. Example\n12 Sample Street\nTownsville, ST\n00000\n";
  ASSERT_EQ(RunHeadless("--contact-file '" + contact.string() + "' --keys '1,snap=about,enter,snap=menu'"), 0);
  EXPECT_EQ(Compare("about", expected::AboutScreen({"A. N. Example", "12 Sample Street", "Townsville, ST", "00000"})),
            "");
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
}

}  // namespace
}  // namespace hm
