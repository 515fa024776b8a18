// SPDX-License-Identifier: GPL-2.0-or-later
// Prints the pitch detector's readings over the FFT comparison sounds, one
// line per reading: sound, step, stable (0 or 1), hz, clarity. Built against
// the FFT implementation the suite does not link (hm_pitch_readings_eigen),
// for tests/PitchFftBackendsTest.cpp to compare with its own.
#include <cstdio>

#include "tests/PitchTestSignals.hpp"

int main() {
  const std::vector<hm::testing::NamedSound> sounds = hm::testing::FftComparisonSounds();
  for (std::size_t sound = 0; sound < sounds.size(); ++sound) {
    const std::vector<hm::PitchReading> readings = hm::testing::DetectAll(sounds[sound].samples, sounds[sound].rate);
    for (std::size_t step = 0; step < readings.size(); ++step) {
      std::printf("%zu %zu %d %.17g %.17g\n", sound, step, readings[step].stable ? 1 : 0, readings[step].hz,
                  readings[step].clarity);
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
