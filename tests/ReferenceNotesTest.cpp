// SPDX-License-Identifier: GPL-2.0-or-later
// The six reference notes as the program plays them, read off its WAV file: the
// pitch of each to 0.01 Hz, where each starts and how long it sounds, in ticks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/BinaryRun.hpp"
#include "tests/SoundMeasure.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;

using test::MeasureHz;
using test::Soundings;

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
  // Strings 1 to 6 of the standard tuning: 1,193,180 / each note's tone divisor.
  constexpr double kStringHz[] = {660.310, 495.095, 396.011, 297.033, 220.022, 165.009};
  for (std::size_t k = 0; k < notes.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const double startTick = notes[k].first / tick, endTick = (notes[k].last + 1) / tick;
    EXPECT_NEAR(startTick, 1 + 2255.0 * k, 0.05) << "each start 2255 ticks after the one before";
    EXPECT_NEAR(endTick - startTick, 1974, 0.05);
    EXPECT_NEAR(MeasureHz(samples, notes[k], rate), kStringHz[k], 0.01);
  }
  // The program ends only after the last silent tail: one lead-in tick and six notes of 2255 ticks.
  EXPECT_NEAR(samples.size() / tick, 1 + 6 * 2255, 0.05);
}

}  // namespace
}  // namespace hm
