// SPDX-License-Identifier: GPL-2.0-or-later
// The listening tuner's screen as the headless host shows it, on its pixels:
// the string nearest the heard note lit, the readouts, and the needle where
// the cents-to-pixel rule puts it (listen/ListenScreen.hpp).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/ChoiceSink.hpp"
#include "listen/ListenApplication.hpp"
#include "listen/ListenScreen.hpp"
#include "hosts/KeyScript.hpp"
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

// The picture the headless host shows last while listening to the file,
// with the keys of the script pressed as the listening goes on.
Picture ListenTo(const std::filesystem::path& file, ListenSettings settings, const std::string& keys = "") {
  test::RecordingConsole console;
  HeadlessSettings host;
  host.input = file.string();
  host.script = ParseKeyScript(keys);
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

  // The strings' labels, string 1 on row 5 to string 6 on row 10: string 5 (A2) lit.
  for (int string = 1; string <= 6; ++string) {
    const int row = 4 + string;
    SCOPED_TRACE("string " + std::to_string(string));
    if (string == 5) {
      EXPECT_GT(ColourInCells(picture, kMagenta, row, 4, 21), 0);
      EXPECT_EQ(ColourInCells(picture, kYellow, row, 4, 21), 0);
    } else {
      EXPECT_EQ(ColourInCells(picture, kMagenta, row, 4, 21), 0);
      EXPECT_GT(ColourInCells(picture, kYellow, row, 4, 21), 0);
    }
  }
  EXPECT_TRUE(ShowsText(picture, 6, 39, kYellow, "A2 (string 5), target 110.00 Hz"));
  EXPECT_TRUE(ShowsText(picture, 8, 39, kYellow, "110.25 Hz"));
  // 1200 log2(110.25 / 110) = +3.93 cents.
  EXPECT_TRUE(ShowsText(picture, 10, 39, kYellow, "+3.9 cents"));

  // The rule: x = 324 + RoundHalfEven(4 x 3.93) = 340; 3 pixels wide, y 202 to 229.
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
    for (int x = 120; x < 530; ++x) ASSERT_EQ(picture.At(x, y), 0) << "a needle at " << x << "," << y;
  EXPECT_TRUE(ShowsText(picture, 12, 27, 15, "Nothing steady heard: play one string"));
  for (int row = 5; row <= 10; ++row) EXPECT_EQ(ColourInCells(picture, kMagenta, row, 4, 21), 0) << "row " << row;
}

TEST(ListenScreen, TheScreenSaysWhichTargetsItUses) {
  const auto file = Folder() / "short.wav";
  test::WriteSoundFile(file, test::Sawtooth(0, 48000, 0.1), {});
  ListenSettings settings = Standard();
  EXPECT_TRUE(ShowsText(ListenTo(file, settings), 3, 3, 15, "Pitch: equal temperament, A4 = 440.0 Hz"));
  settings.pitchTable = PitchTable::Equal(432.5);
  EXPECT_TRUE(ShowsText(ListenTo(file, settings), 3, 3, 15, "Pitch: equal temperament, A4 = 432.5 Hz"));
  settings.pitchTable = PitchTable::Original();
  const Picture original = ListenTo(file, settings);
  EXPECT_TRUE(ShowsText(original, 3, 3, 15, "Pitch: the tuner's own notes, an octave down"));
  // The strings' targets follow: the low E's "o1e" (165.009 Hz), halved.
  EXPECT_TRUE(ShowsText(original, 10, 4, kYellow, "6  E2     82.50 Hz"));
}

TEST(ListenScreen, ChromaticShowsTheNearestNoteOfTheScale) {
  const auto file = Folder() / "a-sharp-2.wav";
  test::WriteSoundFile(file, test::Sawtooth(116.0, 48000, 1.0), {});
  ListenSettings settings = Standard();
  settings.chromatic = true;
  const Picture picture = ListenTo(file, settings);
  // A#2 is no string's note: nothing is lit. 1200 log2(116 / 116.5409) = -8.1 cents.
  EXPECT_TRUE(ShowsText(picture, 6, 39, kYellow, "A#2, target 116.54 Hz"));
  EXPECT_TRUE(ShowsText(picture, 10, 39, kYellow, "-8.1 cents"));
  for (int row = 5; row <= 10; ++row) EXPECT_EQ(ColourInCells(picture, kMagenta, row, 4, 21), 0) << "row " << row;
  const int x = ListenScreen::NeedleX(-8.05);
  EXPECT_EQ(picture.At(x, 215), kYellow);
}

// What the listener tells the settings of the keys.
struct RecordingSink final : ChoiceSink {
  void Changed(std::string_view key, std::string_view value) override { told += std::string(key) + "=" + std::string(value) + ";"; }
  std::string told;
};

TEST(ListenScreen, KeysChangeTheChoicesAtOnceAndTellTheSettings) {
  const auto file = Folder() / "keys.wav";
  test::WriteSoundFile(file, test::Sawtooth(110.0, 48000, 0.3), {});
  struct Case {
    const char* keys;
    bool original;  // started with the original pitch table
    int row, column;
    const char* text;
    const char* told;
  };
  const Case cases[] = {
      {"t", false, 2, 3, "Tuning: drop-d (6 strings)", "tuning=drop-d;"},
      {"t,t,T", false, 2, 3, "Tuning: drop-d (6 strings)", "tuning=drop-d;tuning=half-down;tuning=drop-d;"},
      {"T", false, 2, 3, "Tuning: banjo-open-g (5 strings)", "tuning=banjo-open-g;"},
      {"+", false, 3, 3, "Pitch: equal temperament, A4 = 441.0 Hz", "a4=441.0;"},
      {"=,>", false, 3, 3, "Pitch: equal temperament, A4 = 441.1 Hz", "a4=441.0;a4=441.1;"},
      {"-,<,<", false, 3, 3, "Pitch: equal temperament, A4 = 438.8 Hz", "a4=439.0;a4=438.9;a4=438.8;"},
      {"+", true, 3, 3, "Pitch: equal temperament, A4 = 441.0 Hz", "a4=441.0;"},
      {"c", false, 2, 50, "Shows: nearest note", "mode=chromatic;"},
      {"c,C", false, 2, 50, "Shows: nearest string", "mode=chromatic;mode=strings;"},
      {"s", false, 3, 50, "View: strobe", "display=strobe;"},
      {"s,s", false, 3, 50, "View: needle", "display=strobe;display=needle;"},
      {"s,s,s", false, 3, 50, "View: needle and strobe", "display=strobe;display=needle;display=both;"},
      {"?", false, 25, 3, "? or F1 again: back to the tuner", ""},
      {"f1,f1", false, 14, 3, "Strobe", ""},
      {"h", false, 19, 3, "History, 4 s", ""},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ListenSettings settings = Standard();
    if (c.original) settings.pitchTable = PitchTable::Original();
    settings.choices = &sink;
    const Picture picture = ListenTo(file, settings, c.keys);
    EXPECT_TRUE(ShowsText(picture, c.row, c.column, 15, c.text)) << c.keys;
    EXPECT_EQ(sink.told, c.told) << c.keys;
  }
}

TEST(ListenScreen, TheStringsOfTheTuningAreListedHoweverMany) {
  const auto file = Folder() / "short-strings.wav";
  test::WriteSoundFile(file, test::Sawtooth(0, 48000, 0.1), {});
  struct Case {
    const char* tuning;
    int strings;
    const char* first;  // string 1's line
    const char* last;   // the highest-numbered string's
  };
  const Case cases[] = {
      {"ukulele", 4, "1  A4    440.00 Hz", "4  G4    392.00 Hz"},
      {"banjo-open-g", 5, "1  D4    293.66 Hz", "5  G4    392.00 Hz"},
      {"eight-string", 8, "1  E4    329.63 Hz", "8  F#1    46.25 Hz"},
  };
  for (const Case& c : cases) {
    ListenSettings settings;
    settings.tuning = ParseTuning(c.tuning);
    const Picture picture = ListenTo(file, settings);
    EXPECT_TRUE(ShowsText(picture, 2, 3, 15, std::string("Tuning: ") + c.tuning + " (" + std::to_string(c.strings) + " strings)"))
        << c.tuning;
    EXPECT_TRUE(ShowsText(picture, 5, 4, kYellow, c.first)) << c.tuning;
    EXPECT_TRUE(ShowsText(picture, 4 + c.strings, 4, kYellow, c.last)) << c.tuning;
    if (c.strings < 8) {
      EXPECT_EQ(ColourInCells(picture, kYellow, 5 + c.strings, 4, 21), 0) << c.tuning;
    }
  }
}

}  // namespace
}  // namespace hm
