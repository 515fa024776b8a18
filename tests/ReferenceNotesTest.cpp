// The six reference notes as the program plays them, read off its WAV file: the
// pitch of each to 0.01 Hz, where each starts and how long it sounds, in ticks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/StringTable.hpp"
#include "tests/BinaryRun.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;

struct Sounding {
  std::size_t first = 0, last = 0;  // first and last sample above the threshold
};

// The stretches of sound, split where the file is quiet for longer than gap samples.
std::vector<Sounding> Soundings(const std::vector<std::int16_t>& samples, int threshold, std::size_t gap) {
  std::vector<Sounding> found;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(int{samples[i]}) < threshold) continue;
    if (found.empty() || i - found.back().last > gap) found.push_back({i, i});
    found.back().last = i;
  }
  return found;
}

// Frequency from the rising zero crossings, interpolated between samples.
double MeasureHz(const std::vector<std::int16_t>& s, const Sounding& sounding, std::uint32_t rate) {
  double firstCrossing = -1, lastCrossing = -1;
  int crossings = 0;
  for (std::size_t i = sounding.first + 1; i <= sounding.last; ++i) {
    if (!(s[i - 1] < 0 && s[i] >= 0)) continue;
    const double at = static_cast<double>(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
    if (firstCrossing < 0) firstCrossing = at;
    lastCrossing = at;
    ++crossings;
  }
  return (crossings - 1) / ((lastCrossing - firstCrossing) / rate);
}

class ReferenceNotes : public BinaryTest {};

// Keys typed ahead: each note starts on the tick its predecessor's silent tail ends.
TEST_F(ReferenceNotes, SixStringsInTurnFromTheTypeAhead) {
  ASSERT_EQ(Run("--headless --keys '2,1,2,3,4,5,6,7,3' --wav notes.wav").status, 0);
  std::uint32_t rate = 0;
  const std::vector<std::int16_t> samples = binary_test::ReadWav(folder_ / "notes.wav", rate);
  ASSERT_EQ(rate, 48000u);
  const double tick = 2048.0 * rate / 1'193'180.0;  // samples per tick
  const auto notes = Soundings(samples, 1000, static_cast<std::size_t>(100 * tick));
  ASSERT_EQ(notes.size(), 6u);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const double startTick = notes[k].first / tick, endTick = (notes[k].last + 1) / tick;
    EXPECT_NEAR(startTick, 1 + 2255.0 * k, 0.05) << "each start 2255 ticks after the one before";
    EXPECT_NEAR(endTick - startTick, 1974, 0.05);
    EXPECT_NEAR(MeasureHz(samples, notes[k], rate), kStringTable[k].pitchHz, 0.01);
  }
  // The program ends only after the last silent tail: one lead-in tick and six notes of 2255 ticks.
  EXPECT_NEAR(samples.size() / tick, 1 + 6 * 2255, 0.05);
}

}  // namespace
}  // namespace hm
