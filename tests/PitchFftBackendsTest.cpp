// SPDX-License-Identifier: GPL-2.0-or-later
// The pitch layer's two FFT implementations: the one this suite links (FFTW)
// against a plain DFT, and the detector's readings on it against its readings
// on the other (Eigen's, the page's), printed by hm_pitch_readings_eigen.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "pitch/Fft.hpp"
#include "tests/PitchTestSignals.hpp"

namespace hm {
namespace {

// Checks the transform by itself, then the detector built on it. The first two tests compare
// RealFft with a directly summed DFT, run it back to the input, and try the sizes it must refuse.
// The last test runs another program, parses its printed readings into one flat list, and walks
// that list in step with readings computed here, so both sides must go through the same sounds in
// the same order. ArrayFree lets unique_ptr hand the FFT buffers back to FreeFftArray.
struct ArrayFree {
  void operator()(void* array) const { FreeFftArray(array); }
};

TEST(RealFftTest, MatchesAPlainDftBothWays) {
  for (std::size_t points : {4u, 16u, 1024u}) {
    RealFft fft(points);
    ASSERT_EQ(fft.Bins(), points / 2 + 1);
    std::unique_ptr<double, ArrayFree> signal(AllocateFftReals(points)), back(AllocateFftReals(points));
    std::unique_ptr<std::complex<double>, ArrayFree> bins(AllocateFftBins(fft.Bins()));
    // The growing frequency spreads energy over the bins, and the 0.25 offset helps keep bin 0
    // from being trivially zero.
    for (std::size_t n = 0; n < points; ++n) signal.get()[n] = std::sin(0.37 * n * n + 1.0) + 0.25;
    fft.Forward(signal.get(), bins.get());
    for (std::size_t k = 0; k < fft.Bins(); ++k) {
      std::complex<double> expected = 0;
      for (std::size_t n = 0; n < points; ++n) {
        // Reducing k * n in integers first keeps the angle within one turn and so precise: at 1024
        // points, k = 512 and n = 1023 give 512, an angle of -pi.
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * n % points) / static_cast<double>(points);
        expected += signal.get()[n] * std::polar(1.0, angle);
      }
      EXPECT_NEAR(std::abs(bins.get()[k] - expected), 0, 1e-9 * static_cast<double>(points)) << points << " bin " << k;
    }
    fft.Backward(bins.get(), back.get());  // unnormalised: points times the signal
    for (std::size_t n = 0; n < points; ++n) {
      EXPECT_NEAR(back.get()[n] / static_cast<double>(points), signal.get()[n], 1e-12) << points << " sample " << n;
    }
  }
}

TEST(RealFftTest, RefusesCountsThatAreNoPowerOfTwo) {
  // 2 is refused too, although it is a power of two.
  for (std::size_t points : {0u, 2u, 6u, 1000u}) EXPECT_THROW(RealFft{points}, std::invalid_argument) << points;
}

struct Reading {
  std::size_t sound = 0, step = 0;
  int stable = 0;
  double hz = 0, clarity = 0;
};

std::vector<Reading> ReadingsOnEigen() {
  std::vector<Reading> readings;
  FILE* pipe = popen(HM_PITCH_READINGS_EIGEN, "r");
  if (!pipe) return readings;
  Reading r;
  // Stops at the end of the output or at the first record without all five fields.
  while (std::fscanf(pipe, "%zu %zu %d %lf %lf", &r.sound, &r.step, &r.stable, &r.hz, &r.clarity) == 5) {
    readings.push_back(r);
  }
  // A command that could not run also shows up here, as a nonzero exit status.
  EXPECT_EQ(pclose(pipe), 0);
  return readings;
}

TEST(PitchFftBackendsTest, TheDetectorReadsTheSameOnBothFfts) {
  const std::vector<Reading> eigen = ReadingsOnEigen();
  const std::vector<testing::NamedSound> sounds = testing::FftComparisonSounds();
  // at is not reset between sounds: if the first gives 200 readings, the second starts at
  // eigen[200].
  std::size_t at = 0, stableSeen = 0;
  for (std::size_t sound = 0; sound < sounds.size(); ++sound) {
    const std::vector<PitchReading> fftw = testing::DetectAll(sounds[sound].samples, sounds[sound].rate);
    for (std::size_t step = 0; step < fftw.size(); ++step, ++at) {
      ASSERT_LT(at, eigen.size()) << sounds[sound].name << ": fewer readings on Eigen";
      const Reading& other = eigen[at];
      ASSERT_EQ(other.sound, sound);
      ASSERT_EQ(other.step, step);
      ASSERT_EQ(other.stable, fftw[step].stable ? 1 : 0) << sounds[sound].name << " step " << step;
      EXPECT_NEAR(other.clarity, fftw[step].clarity, 1e-6) << sounds[sound].name << " step " << step;
      // The pitch is compared only where both sides are stable; clarity is compared at every step.
      if (!fftw[step].stable) continue;
      ++stableSeen;
      EXPECT_NEAR(testing::CentsOff(other.hz, fftw[step].hz), 0, 0.001) << sounds[sound].name << " step " << step;
    }
  }
  EXPECT_EQ(at, eigen.size()) << "more readings on Eigen";
  EXPECT_GT(stableSeen, 250u);  // the comparison covers real readings, not only silence
}

}  // namespace
}  // namespace hm
