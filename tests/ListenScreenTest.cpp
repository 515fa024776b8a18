// SPDX-License-Identifier: GPL-2.0-or-later
// The listening tuner's screen as the headless host shows it, on its pixels:
// the string nearest the heard note lit, the readouts, and the needle where
// the cents-to-pixel rule puts it (listen/ListenScreen.hpp).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "listen/ListenApplication.hpp"
#include "listen/ListenScreen.hpp"
#include "hosts/headless/HeadlessHost.hpp"
#include "platform/NullScreen.hpp"
#include "tests/Fakes.hpp"
#include "tests/TestSoundFiles.hpp"

namespace hm {
namespace {

constexpr int kMagenta = 13, kYellow = 14;
constexpr int kCellWidth = 8, kCellHeight = 14;

std::filesystem::path Folder() {
  const auto folder = std::filesystem::path(testing::TempDir()) / ("hm-listen-screen-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The picture the headless host shows last while listening to the file.
Picture ListenTo(const std::filesystem::path& file, ListenSettings settings) {
  test::RecordingConsole console;
  HeadlessSettings host;
  host.input = file.string();
  HeadlessHost headless(host, &console);
  EXPECT_EQ(RunOn(headless, ListenApplication(std::move(settings))), 0) << testing::PrintToString(console.errors);
  return headless.ShownPicture();
}

ListenSettings Standard() {
  ListenSettings settings;
  settings.tuning = ParseTuning("standard");
  return settings;
}

// How many pixels of colour lie in the cells of text row `row`, columns first..last.
int ColourInCells(const Picture& picture, int colour, int row, int first, int last) {
  int count = 0;
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y)
    for (int x = (first - 1) * kCellWidth; x < last * kCellWidth; ++x) count += picture.At(x, y) == colour;
  return count;
}

// Whether the cells at row, column show text in colour exactly as the display
// draws it on a fresh picture.
::testing::AssertionResult ShowsText(const Picture& picture, int row, int column, int colour, const std::string& text) {
  NullScreen screen;
  Display reference(screen);
  reference.SetScreenMode(Display::kGraphicsMode);
  reference.LocateCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
  reference.SetColors(static_cast<std::int16_t>(colour), std::nullopt);
  reference.PrintText(text, false);
  const Picture& want = reference.GetPicture();
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y)
    for (int x = (column - 1) * kCellWidth; x < (column - 1 + static_cast<int>(text.size())) * kCellWidth; ++x)
      if (picture.At(x, y) != want.At(x, y))
        return ::testing::AssertionFailure() << "\"" << text << "\" differs at (" << x << "," << y << ")";
  return ::testing::AssertionSuccess();
}

TEST(ListenScreen, A110Point25HzToneLightsTheAStringWithTheNeedleInYellow) {
  const auto file = Folder() / "a-sharp.wav";
  // Float samples, stereo, at 44.1 kHz: the reader mixes the channels to one.
  test::WriteSoundFile(file, test::Sawtooth(110.25, 44100, 1.5), {44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT});
  const Picture picture = ListenTo(file, Standard());

  // The strings' labels, string 1 on row 8 to string 6 on row 13: string 5 (A2) lit.
  for (int string = 1; string <= 6; ++string) {
    const int row = 7 + string;
    SCOPED_TRACE("string " + std::to_string(string));
    if (string == 5) {
      EXPECT_GT(ColourInCells(picture, kMagenta, row, 6, 23), 0);
      EXPECT_EQ(ColourInCells(picture, kYellow, row, 6, 23), 0);
    } else {
      EXPECT_EQ(ColourInCells(picture, kMagenta, row, 6, 23), 0);
      EXPECT_GT(ColourInCells(picture, kYellow, row, 6, 23), 0);
    }
  }
  EXPECT_TRUE(ShowsText(picture, 8, 43, kYellow, "A2 (string 5), target 110.00 Hz"));
  EXPECT_TRUE(ShowsText(picture, 10, 43, kYellow, "110.25 Hz"));
  // 1200 log2(110.25 / 110) = +3.93 cents.
  EXPECT_TRUE(ShowsText(picture, 12, 43, kYellow, "+3.9 cents"));

  // The rule: x = 324 + RoundHalfEven(4 x 3.93) = 340; 3 pixels wide, y 222 to 252.
  constexpr int kNeedleX = 340;
  for (int y = ListenScreen::kNeedleTop; y <= ListenScreen::kNeedleBottom; ++y) {
    for (int x = kNeedleX - 1; x <= kNeedleX + 1; ++x) EXPECT_EQ(picture.At(x, y), kYellow) << x << "," << y;
    EXPECT_EQ(picture.At(kNeedleX - 2, y), 0) << "left of the needle at y " << y;
    EXPECT_EQ(picture.At(kNeedleX + 2, y), 0) << "right of the needle at y " << y;
  }
}

TEST(ListenScreen, SilenceShowsNoNeedleAndSaysSo) {
  const auto file = Folder() / "silence.wav";
  test::WriteSoundFile(file, test::Sawtooth(0, 48000, 0.5), {});
  const Picture picture = ListenTo(file, Standard());
  for (int y = ListenScreen::kNeedleTop; y <= ListenScreen::kNeedleBottom; ++y)
    for (int x = 20; x < 620; ++x) ASSERT_EQ(picture.At(x, y), 0) << "a needle at " << x << "," << y;
  EXPECT_TRUE(ShowsText(picture, 15, 5, 15, "Nothing steady heard: play one string"));
  for (int row = 8; row <= 13; ++row) EXPECT_EQ(ColourInCells(picture, kMagenta, row, 6, 23), 0) << "row " << row;
}

TEST(ListenScreen, TheScreenSaysWhichTargetsItUses) {
  const auto file = Folder() / "short.wav";
  test::WriteSoundFile(file, test::Sawtooth(0, 48000, 0.1), {});
  ListenSettings settings = Standard();
  EXPECT_TRUE(ShowsText(ListenTo(file, settings), 6, 5, 15, "Targets: equal temperament, A4 = 440.00 Hz"));
  settings.pitchTable = PitchTable::Equal(432.5);
  EXPECT_TRUE(ShowsText(ListenTo(file, settings), 6, 5, 15, "Targets: equal temperament, A4 = 432.50 Hz"));
  settings.pitchTable = PitchTable::Original();
  const Picture original = ListenTo(file, settings);
  EXPECT_TRUE(ShowsText(original, 6, 5, 15, "Targets: the tuner's own notes, an octave down"));
  // The strings' targets follow: the low E's "o1e" (165.009 Hz), halved.
  EXPECT_TRUE(ShowsText(original, 13, 6, kYellow, "6  E2     82.50 Hz"));
}

TEST(ListenScreen, ChromaticShowsTheNearestNoteOfTheScale) {
  const auto file = Folder() / "a-sharp-2.wav";
  test::WriteSoundFile(file, test::Sawtooth(116.0, 48000, 1.0), {});
  ListenSettings settings = Standard();
  settings.chromatic = true;
  const Picture picture = ListenTo(file, settings);
  // A#2 is no string's note: nothing is lit. 1200 log2(116 / 116.5409) = -8.1 cents.
  EXPECT_TRUE(ShowsText(picture, 8, 43, kYellow, "A#2, target 116.54 Hz"));
  EXPECT_TRUE(ShowsText(picture, 12, 43, kYellow, "-8.1 cents"));
  for (int row = 8; row <= 13; ++row) EXPECT_EQ(ColourInCells(picture, kMagenta, row, 6, 23), 0) << "row " << row;
  const int x = ListenScreen::NeedleX(-8.05);
  EXPECT_EQ(picture.At(x, 240), kYellow);
}

}  // namespace
}  // namespace hm
