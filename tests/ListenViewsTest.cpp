// SPDX-License-Identifier: GPL-2.0-or-later
// The listening screen's strobe and history as `listen --headless` snaps
// them in virtual time: the strobe's bars move by the law of
// app/ListenStrobe.hpp between two snapshots, stand still in tune and give
// way to a word beyond the limit; the history's trace sits at the rows its
// readings give (app/ListenScreen.hpp).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "listen/ListenScreen.hpp"
#include "listen/ListenStrobe.hpp"
#include "common/Rounding.hpp"
#include "tests/BinaryRun.hpp"
#include "tests/TestSoundFiles.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;
using binary_test::Image;

constexpr double kA2 = 110.0;
constexpr int kRate = 48000;

// A tone whose pitch runs from fromCents to toCents off A2 over seconds (the
// same pitch throughout when they agree), with eight harmonics.
std::vector<float> Glide(double fromCents, double toCents, double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
  double phase = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = kA2 * std::exp2((fromCents + (toCents - fromCents) * t / seconds) / 1200);
    double value = 0;
    for (int harmonic = 1; harmonic <= 8; ++harmonic) value += std::sin(harmonic * phase) / harmonic;
    samples[i] = static_cast<float>(0.3 * value);
    phase = std::fmod(phase + 2 * std::numbers::pi * hz / kRate, 2 * std::numbers::pi * 64);
  }
  return samples;
}

// The strobe's offset in a snapshot: where a light bar begins, from the
// band's left edge, modulo the period; -1 when the band shows no bars.
int StrobeOffset(const Image& image) {
  constexpr int y = ListenScreen::kStrobeTop + ListenScreen::kStrobeHeight / 2;
  for (int x = ListenScreen::kBandLeft + 1; x < ListenScreen::kBandLeft + ListenScreen::kBandWidth; ++x)
    if (image.White(x, y) && image.Is(x - 1, y, 85, 85, 85))
      return (x - ListenScreen::kBandLeft) % ListenStrobe::kPeriodPixels;
  return -1;
}

// a - b on the circle of the period: -16 to 15.
int Circular(int a, int b) {
  constexpr int period = ListenStrobe::kPeriodPixels;
  return ((a - b) % period + period + period / 2) % period - period / 2;
}

class ListenViews : public BinaryTest {
 protected:
  void MakeTone(const std::string& name, double fromCents, double toCents, double seconds) {
    test::WriteSoundFile(folder_ / name, Glide(fromCents, toCents, seconds), {kRate, 1});
  }
};

TEST_F(ListenViews, StrobeMovesByTheLawBetweenSnapshots) {
  struct Case {
    double cents;
    int firstMs, secondMs;
  };
  const Case cases[] = {
      {+0.3, 1000, 3000},  // 10 x 0.3 x 2 = 6 pixels to the right
      {-2.0, 1000, 1500},  // 10 x -2 x 0.5 = 10 pixels to the left
      {+7.0, 1000, 1200},  // 14 pixels to the right
  };
  for (const Case& c : cases) {
    const std::string trace = std::to_string(c.cents) + " cents";
    MakeTone("tone.wav", c.cents, c.cents, c.secondMs / 1000.0 + 0.2);
    const std::string keys = "wait=" + std::to_string(c.firstMs) + ",snap=first,wait=" +
                             std::to_string(c.secondMs - c.firstMs) + ",snap=second";
    const auto result = Run("listen --headless --no-settings --input-wav tone.wav --keys '" + keys + "'");
    ASSERT_EQ(result.status, 0) << trace << ": " << result.err;
    const int first = StrobeOffset(binary_test::ReadPng(folder_ / "first.png"));
    const int second = StrobeOffset(binary_test::ReadPng(folder_ / "second.png"));
    ASSERT_GE(first, 0) << trace;
    ASSERT_GE(second, 0) << trace;
    const double law = ListenStrobe::kPixelsPerSecondPerCent * c.cents * (c.secondMs - c.firstMs) / 1000.0;
    const int expected = static_cast<int>(std::lround(law));
    EXPECT_LE(std::abs(Circular(second, first + expected)), 1)
        << trace << ": from " << first << " to " << second << ", the law says " << law << " pixels";
  }
}

TEST_F(ListenViews, InTuneTheStrobeStandsStillForTenSeconds) {
  MakeTone("tone.wav", 0, 0, 11.2);
  const auto result = Run("listen --headless --no-settings --input-wav tone.wav --keys 'wait=1000,snap=first,wait=10000,snap=second'");
  ASSERT_EQ(result.status, 0) << result.err;
  const int first = StrobeOffset(binary_test::ReadPng(folder_ / "first.png"));
  const int second = StrobeOffset(binary_test::ReadPng(folder_ / "second.png"));
  ASSERT_GE(first, 0);
  EXPECT_LE(std::abs(Circular(second, first)), 1) << "from " << first << " to " << second;
}

TEST_F(ListenViews, BeyondTheLimitTheStrobeShowsAWord) {
  MakeTone("tone.wav", 30, 30, 1.0);
  const auto result = Run("listen --headless --no-settings --input-wav tone.wav --snap-end end.png");
  ASSERT_EQ(result.status, 0) << result.err;
  const Image image = binary_test::ReadPng(folder_ / "end.png");
  EXPECT_EQ(StrobeOffset(image), -1);
  // The word in light red on the band's text row.
  int red = 0;
  for (int x = 200; x < 460; ++x)
    for (int y = 182; y < 196; ++y) red += image.Is(x, y, 255, 85, 85);
  EXPECT_GT(red, 50);
}

TEST_F(ListenViews, HistoryOfAGlideSitsAtTheRowsOfItsReadings) {
  MakeTone("glide.wav", -30, 0, 2.0);
  const auto result = Run("listen --headless --no-settings --print --input-wav glide.wav --snap-end end.png");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines;
  std::istringstream out(result.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 200u);  // one reading a 10 ms step, one column each
  const Image image = binary_test::ReadPng(folder_ / "end.png");
  const auto traced = [&](int x, int y) {
    return image.Is(x, y, 85, 255, 85) || image.Is(x, y, 255, 255, 85) || image.Is(x, y, 255, 85, 85);
  };
  int checked = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int x = ListenScreen::kBandLeft + ListenScreen::kBandWidth - 1 - static_cast<int>(lines.size() - 1 - i);
    std::istringstream fields(lines[i]);
    std::string seconds, hz, note, cents;
    fields >> seconds >> hz >> note >> cents;
    if (note == "-") {
      for (int y = 266; y <= 334; ++y) EXPECT_FALSE(traced(x, y)) << "a trace without a reading at " << x << "," << y;
      continue;
    }
    ASSERT_EQ(note, "A2") << lines[i];
    const int want = ListenScreen::kHistoryZeroY - static_cast<int>(RoundHalfEven(std::stod(cents)));
    for (int y = 266; y <= 334; ++y) {
      if (std::abs(y - want) > 1) {
        EXPECT_FALSE(traced(x, y)) << lines[i] << ": a trace pixel at " << x << "," << y;
      }
    }
    EXPECT_TRUE(traced(x, want - 1) || traced(x, want) || traced(x, want + 1)) << lines[i] << ": nothing near row " << want;
    ++checked;
  }
  EXPECT_GT(checked, 150);  // the glide is read from early on
}

TEST_F(ListenViews, HistoryClearsWithItsKey) {
  MakeTone("tone.wav", 5, 5, 1.5);
  const auto result = Run("listen --headless --no-settings --input-wav tone.wav --keys 'wait=1000,snap=before,h,snap=after'");
  ASSERT_EQ(result.status, 0) << result.err;
  const auto traced = [](const Image& image) {
    int count = 0;
    for (int x = ListenScreen::kBandLeft; x < ListenScreen::kBandLeft + ListenScreen::kBandWidth; ++x)
      for (int y = 266; y <= 334; ++y) count += image.Is(x, y, 255, 255, 85);
    return count;
  };
  EXPECT_GT(traced(binary_test::ReadPng(folder_ / "before.png")), 80);  // a column a reading
  EXPECT_EQ(traced(binary_test::ReadPng(folder_ / "after.png")), 0);
}

}  // namespace
}  // namespace hm
