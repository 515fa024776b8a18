// SPDX-License-Identifier: GPL-2.0-or-later
// The draw and play commands from outside: their main paths, errors and usage errors.

#include <gtest/gtest.h>

#include <regex>

#include "tests/BinaryRun.hpp"

namespace hm {
namespace {

using namespace binary_test;
using Commands = BinaryTest;

// Starts the program with draw, play and headless arguments and checks the exit status, the
// printed text and the picture or sound file it leaves. Pictures are checked by counting the
// pixels that are not black and then testing single positions, sounds by converting the number of
// samples back to timer ticks. Across these tests status 1 means a statement or macro failed while
// running, and 2 means the arguments or output paths were refused.
int CountNonBlack(const Image& image) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) count += !image.Is(x, y, 0, 0, 0);
  return count;
}

TEST_F(Commands, DrawWritesThePictureTheStatementsDraw) {
  // At scale 8 "U5" moves 10 pixels up from the centre and sets 11.
  const Result result = Run("draw --png s.png 'macro S8U5'");
  ASSERT_EQ(result.status, 0) << result.err;
  const Image image = ReadPng(folder_ / "s.png");
  ASSERT_EQ(image.width, 640);
  EXPECT_EQ(CountNonBlack(image), 11);
  // The column runs from the centre row 175 up to 165. These are 11 pixels, so with the count
  // above nothing else can be set.
  for (int y = 165; y <= 175; ++y) EXPECT_TRUE(image.White(320, y)) << y;
}

TEST_F(Commands, DrawStopsAtTheFailingStatementAndKeepsWhatWasDrawn) {
  // "U5Z": the column is drawn, then "Z" raises error 5 in the third statement.
  const Result result = Run("draw --png e.png 'point 2.5 3.5 4' cls 'macro U5Z' 'point 0 0'");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::regex_search(result.err, std::regex("Error 5  at pgm-ctr: 3 \n"))) << result.err;
  const Image image = ReadPng(folder_ / "e.png");
  ASSERT_EQ(image.width, 640);
  // Five pixels up from the centre sets 6, rows 170 to 175. The first point is missing from the
  // count because cls erased it.
  EXPECT_EQ(CountNonBlack(image), 6);
  EXPECT_TRUE(image.White(320, 170));
  EXPECT_FALSE(image.White(0, 0)) << "nothing after the failing statement";
}

// In turn: an unknown statement, a point with too few numbers, and no --png.
TEST_F(Commands, DrawUsageErrorsNameTheArgument) {
  for (const char* arguments : {"draw --png x.png 'plot 1 2'", "draw --png x.png 'point 1'", "draw 'cls'"}) {
    SCOPED_TRACE(arguments);
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("draw"), std::string::npos) << result.err;
  }
}

// A line gives the divisor, the sounding ticks and the silent ticks. At tempo 255 the whole note
// c1 lasts 548 ticks, all sounding after ml; a 64th is 548 / 64, cut to 8, split into 7 and 1.
TEST_F(Commands, PlayListsTheEntriesItQueues) {
  const Result result = Run("play --wav n.wav --entries 'o2l1b....' 'T255 L64 C' 'ml c1'");
  ASSERT_EQ(result.status, 0) << result.err;
  // The octave, the tempo and the length set by one macro stand in the next.
  EXPECT_EQ(result.out, "2410 1974 281\n4519 7 1\n4519 548 0\n");
}

TEST_F(Commands, PlayListsEqualTemperedDivisorsWithFourDecimals) {
  const Result result = Run("play --wav n.wav --entries --a4 442 'o2l1a' 'n1'");
  ASSERT_EQ(result.status, 0) << result.err;
  // 1,193,180 / 442 = 2699.5023; C at octave 0 is 33 semitones below A4 (65.70 Hz).
  EXPECT_EQ(result.out, "2699.5023 1020 145\n18160.0142 1020 145\n");
}

// The folder named missing is not created, and "." is a directory, so none of these paths can be
// opened for writing.
TEST_F(Commands, OutputPathsAreCheckedBeforeTheRunStarts) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"draw --png missing/x.png 'point 1 1'", "cannot create missing/x.png: No such file or directory"},
      {"--headless --keys 2,1 --snap-end missing/end.png", "cannot create missing/end.png: No such file or directory"},
      {"--headless --keys 2,1 --wav missing/n.wav", "missing/n.wav: No such file or directory"},
      {"--headless --keys 2,1 --snap-end .", "cannot create .: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST_F(Commands, AMinusMeansStandardOutput) {
  const Result png = Run("draw --png - 'point 1 1'");
  ASSERT_EQ(png.status, 0) << png.err;
  // The file's signature must be the first output, so no other text may precede it.
  EXPECT_EQ(png.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const Result wav = Run("play --wav - 'l64c'");
  ASSERT_EQ(wav.status, 0) << wav.err;
  EXPECT_EQ(wav.out.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.out.substr(8, 4), "WAVE");
}

TEST_F(Commands, EveryHelpFitsEightyColumns) {
  for (const char* command : {"", "draw", "play", "tones", "listen"}) {
    SCOPED_TRACE(command);
    const Result result = Run(std::string(command) + " --help");
    ASSERT_EQ(result.status, 0);
    std::size_t start = 0, lines = 0;
    // Measures from newline to newline; the line count below keeps an empty help from passing.
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
      EXPECT_LE(end - start, 80u) << result.out.substr(start, end - start);
    EXPECT_GT(lines, 3u);
  }
}

TEST_F(Commands, PlayInBackgroundReturnsAtOnceAndTheWavHoldsTheWholeNote) {
  const Result result = Run("play --wav q.wav MB c");
  ASSERT_EQ(result.status, 0) << result.err;
  std::uint32_t rate = 0;
  // ReadWav also fills in the rate. A tick lasts 2048 / 1,193,180 s, about 82.4 samples at 48000
  // Hz, so 292 ticks are about 24,057 samples.
  const auto samples = ReadWav(folder_ / "q.wav", rate);
  // The lead-in tick and a quarter note of 291 ticks (255 sounding, 36 silent).
  EXPECT_NEAR(samples.size() / (2048.0 * rate / 1'193'180.0), 1 + 291, 0.05);
}

TEST_F(Commands, PlayErrorsKeepTheNotesQueuedBefore) {
  const Result result = Run("play --wav e.wav --entries 'mb c' 'd e#'");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::regex_search(result.err, std::regex("Error 5  at pgm-ctr: 2 \n"))) << result.err;
  // Takes the output up to its second newline: the c and the d, which were queued before e#
  // failed.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n', result.out.find('\n') + 1) + 1), "1129 255 36\n1004 255 36\n");
  std::uint32_t rate = 0;
  // The rate is written out as 48000, because the division may evaluate its right side before
  // ReadWav has set the variable.
  EXPECT_NEAR(ReadWav(folder_ / "e.wav", rate).size() / (2048.0 * 48000 / 1'193'180.0), 1 + 2 * 291, 0.05);
}

TEST_F(Commands, PlayUsageError) {
  EXPECT_EQ(Run("play --rate 5 --wav x.wav c").status, 2);
  EXPECT_EQ(Run("play").status, 2);
}

}  // namespace
}  // namespace hm
