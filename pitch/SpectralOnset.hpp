// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A pluck heard by the rise of its own partials, also under a louder string
// still ringing.
//
// The detector's level test (PitchDetector: the newer half of its buffer 6 dB
// above the older) misses a string plucked while the one tuned before still
// rings about as loud: the sum's level hardly rises. Its partials do: they
// appear in bins of the spectrum that held little before. Each step the
// newest kWindowSeconds, rounded up to a power of two of samples after
// summing them in twos at 48 kHz (in fours at 96 kHz: the rate lowered to 24
// kHz or more, nothing read lies near its Nyquist frequency), go through a
// Hann window and one FFT: 85 ms at 48 kHz, 2048 points, bins of 11.7 Hz, so
// that the partials of an A2 and an E2, 27.5 Hz apart where nearest, fall in
// bins of their own (with 43 ms and bins of 23 Hz one of the benchmark's A2s
// over an E2 still read A1). A bin has risen when its power now is above kBinSnr times the
// median power of the whole spectrum (the noise: a low string's partials
// fill much of the band read, but not the bins above it) and above the most
// it held in the spectra of kReferenceFrom to kReferenceTo steps before
// (windows that end before a pluck the present one holds), and when its band
// (kBandBins either side, a partial's main lobe) holds more than kRiseRatio
// times what the band held then. The step is an onset when the risen bins
// hold at least kOnsetFraction of the power between kLowestHz and
// kHighestHz (what they gained counted) in kOnsetSteps steps in a row, and
// the run was none before. Thresholds: on the benchmark's strings tuned one
// after another the share is 0.3 to 0.9 in the steps after a pluck and under
// 0.01 elsewhere; an A2 plucked 6 dB quieter over an E2 reaches 0.17 and
// 0.18; white noise 10 dB below a note gives none above 0.05, pink noise 20
// dB below single steps up to 0.13 (with a rise of 6 dB bin by bin, not over
// bands, up to 0.35: the few low bins that hold most of its power rise and
// fall at random), so 0.15 in two steps and 9 dB over three bins.
//
// After an onset the risen bins are kept (RisenNear), the sound of the new
// string alone, so that the detector can tell which of its candidates the
// new pluck is: a string ringing on under a new one makes their common
// period the most periodic (A1 for an A2 plucked over an E2), and that
// period's series holds the old string's partials beside the new one's.
//
// Buffers and the FFT are made by the constructor; Step allocates nothing.

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace hm {

class RealFft;

class SpectralOnset {
 public:
  static constexpr double kWindowSeconds = 0.064;  // at least: rounded up to a power of two of samples
  static constexpr double kLowestHz = 50;
  static constexpr double kHighestHz = 5000;
  static constexpr double kRiseRatio = 8;      // 9 dB
  static constexpr double kBinSnr = 30;
  static constexpr double kOnsetFraction = 0.15;
  static constexpr int kOnsetSteps = 2;  // ... in as many steps in a row
  static constexpr std::size_t kReferenceFrom = 3;
  static constexpr std::size_t kReferenceTo = 5;
  static constexpr std::size_t kBandBins = 1;  // bins either side of a bin that rise with it

  // rate in Hz.
  explicit SpectralOnset(double rate);
  ~SpectralOnset();
  SpectralOnset(const SpectralOnset&) = delete;
  SpectralOnset& operator=(const SpectralOnset&) = delete;

  std::size_t WindowLength() const { return points_ * decimation_; }
  // newestFirst: WindowLength() samples, the newest first. True at an onset.
  bool Step(const double* newestFirst);
  // Forgets the spectra heard (as constructed).
  void Reset();
  // The share of this step's power in risen bins.
  double RiseFraction() const { return fraction_; }
  // The power that rose at the last onset (the most of its steps while the
  // share stayed above kOnsetFraction) within +- a quarter of spacingHz of
  // hz, and the power that was there before it.
  void RisenNear(double hz, double spacingHz, double& risen, double& old) const;
  // All the power that rose at the last onset.
  double TotalRisen() const;

 private:
  bool Rose(const double* now, std::size_t i, double floor) const;

  double rate_;              // after decimation
  std::size_t decimation_;   // input samples summed into one
  std::size_t points_;
  std::size_t lowBin_, highBin_;
  std::unique_ptr<RealFft> fft_;
  double* in_ = nullptr;
  std::complex<double>* out_ = nullptr;
  std::vector<double> window_;
  std::vector<double> history_;  // kReferenceTo + 1 spectra (bins lowBin_ .. highBin_), a ring
  std::size_t newest_ = 0;       // ring slot of the newest spectrum
  std::size_t steps_ = 0;
  std::vector<double> sorted_;
  std::vector<double> reference_;
  std::vector<double> risen_;    // at the last onset: per bin, power that rose
  std::vector<double> old_;      // and power that was there before
  std::vector<double> pendingRisen_;  // the same for a run not yet an onset
  std::vector<double> pendingOld_;
  int run_ = 0;                  // steps in a row at kOnsetFraction or more
  double fraction_ = 0;
};

}  // namespace hm
