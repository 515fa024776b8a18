// SPDX-License-Identifier: GPL-2.0-or-later
// The listener's reading under what a microphone, a cheap input or a room
// does to a string: noise under a note whose first partial is weak, loud
// noise far above its partials. All in the detector's own time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "pitch/PitchDetector.hpp"
#include "tests/PitchTestSignals.hpp"

namespace hm {
namespace {

using testing::CentsOff;
using testing::DetectAll;

constexpr std::uint32_t kRate = 48000;

// A string whose odd partials are weak (firstDb below its even ones, the
// first partial of a low string through a small microphone, or one that
// decays sooner than its second), after 20 ms of silence, with white noise
// noiseDb below the note's RMS over its first second.
std::vector<float> WeakOddString(double f1, double oddDb, double noiseDb) {
  const std::size_t silence = kRate / 50, length = silence + 2 * kRate;
  std::vector<float> sound(length, 0.0f);
  const double odd = std::pow(10.0, oddDb / 20);
  for (int n = 1; n <= 10; ++n) {
    const double amplitude = 0.2 / n * (n % 2 == 1 ? odd : 1.0);
    const double decay = std::log(100.0) / 3.0;  // 40 dB in 3 s
    for (std::size_t j = silence; j < length; ++j) {
      const double t = static_cast<double>(j - silence) / kRate;
      sound[j] += static_cast<float>(amplitude * std::exp(-decay * t) * std::sin(2 * std::numbers::pi * n * f1 * t));
    }
  }
  const double rms = testing::RmsOf(sound, silence, silence + kRate);
  testing::AddWhiteNoise(sound, rms * std::pow(10.0, -noiseDb / 20), 7);
  return sound;
}

// The coarse stage's octave guard takes twice a period whose odd partials
// are weak when twice the lag is much nearer periodic than the lag itself;
// noise raises the aperiodicity of both alike, so a ratio alone stops
// seeing that as the note decays towards the noise, and the note's reading
// ended (its candidates an octave up) while it still stood 20 dB and more
// above the noise.
TEST(PitchConditionsTest, NoiseUnderANoteWithWeakOddPartialsKeepsItsOctave) {
  struct Case {
    double f1, oddDb, noiseDb;
  };
  for (const Case& c : {Case{82.41, -20, 30}, Case{82.41, -20, 25}, Case{110.0, -20, 25}, Case{146.83, -20, 30}}) {
    const std::string what = std::to_string(c.f1) + " Hz, odd partials " + std::to_string(c.oddDb) + " dB, noise " +
                             std::to_string(c.noiseDb) + " dB below";
    int steps = 0, read = 0, wrong = 0;
    for (const PitchReading& r : DetectAll(WeakOddString(c.f1, c.oddDb, c.noiseDb), kRate)) {
      if (r.seconds < 0.2 || r.seconds > 1.8) continue;
      ++steps;
      if (!r.stable) continue;
      ++read;
      wrong += std::fabs(CentsOff(r.hz, c.f1)) > 50;
    }
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_EQ(read, steps) << what;
  }
}

// Noise far above every partial, as loud as the note (the noise-shaped
// dither of an 8-bit file, a cheap input's hiss): white noise differentiated
// four times, its power rising 24 dB an octave to the top of the band, at
// the note's RMS over its first second. The note is read as without it.
TEST(PitchConditionsTest, LoudNoiseAboveThePartialsLeavesTheNoteReadable) {
  for (double f1 : {82.41, 196.0, 329.63}) {
    testing::StiffPluck pluck;
    pluck.f1 = f1;
    pluck.stiffness = 1e-4;
    pluck.seconds = 2.0;
    std::vector<float> sound = testing::StiffString(pluck, kRate);
    std::vector<float> hiss(sound.size(), 0.0f);
    testing::AddWhiteNoise(hiss, 1.0, 3);
    for (int pass = 0; pass < 4; ++pass) {
      for (std::size_t j = hiss.size() - 1; j > 0; --j) hiss[j] -= hiss[j - 1];
      hiss[0] = 0;
    }
    const auto start = static_cast<std::size_t>(pluck.silenceBefore * kRate);
    const double gain = testing::RmsOf(sound, start, start + kRate) / testing::RmsOf(hiss, 0, hiss.size());
    for (std::size_t j = 0; j < sound.size(); ++j) sound[j] += static_cast<float>(gain * hiss[j]);
    int steps = 0, read = 0;
    double worst = 0;
    for (const PitchReading& r : DetectAll(sound, kRate)) {
      if (r.seconds < pluck.silenceBefore + 0.15 || r.seconds > 1.8) continue;
      ++steps;
      if (!r.stable) continue;
      ++read;
      worst = std::max(worst, std::fabs(CentsOff(r.hz, f1)));
    }
    EXPECT_GE(read, steps * 95 / 100) << f1;  // (without the low-pass: 1 to 6 of 146)
    EXPECT_LE(worst, 1.0) << f1;
  }
}

}  // namespace
}  // namespace hm
