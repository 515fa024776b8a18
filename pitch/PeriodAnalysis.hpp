// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One analysis of a stretch of sound: is it periodic, and with what period?
//
// Two stages over one buffer of samples, both through the FFT:
//
// - the coarse stage is the cumulative-mean-normalised difference function
//   (d'(tau), the "YIN" measure: 0 for an exactly periodic signal, about 1 for
//   noise) over lags up to the longest period; where it finds no period,
//   once more on the buffer through a gentle low-pass, at the rates where
//   that spares the highest pitch (kSmoothShortestPeriod in the .cpp: noise
//   far above a string's partials is then not taken for aperiodicity). The
//   period is the first dip
//   below kDipThreshold, else the deepest dip. Octave guards: a dip at a
//   sub-multiple that is nearly as deep is taken instead (and one below the
//   lag range means a pitch above it, so none); a much deeper dip at twice
//   the lag (its d' under 0.3 of the lag's, or 0.04 below it: noise raises
//   both alike) is taken instead when the continuous correlation (below)
//   agrees that the fundamental is weak. Parabolic refinement gives a
//   fraction of a sample.
// - the fine stage maximises the normalised correlation
//   rho(tau) = c(tau) / sqrt(Ea x Eb(tau)) between a Hann-tapered window and
//   the signal tau samples on, at the longest multiple of the coarse period
//   that fits in the buffer, with c(tau) evaluated at fractional lags from the
//   cross-spectrum itself (band-limited interpolation, no parabola). rho is 1
//   exactly at every whole number of periods of an exactly periodic signal,
//   exponentially decaying or not, so the fine period has no interpolation
//   bias, and measuring over many periods divides what error is left by their
//   number. Bins of the cross-spectrum that hold only noise are weighted down
//   (see WeighCrossSpectrum), so broadband noise does not ripple the peak.
//
// The buffer's time direction does not matter (PitchDetector hands it the
// newest sample first, so that the windows are the newest sound).
//
// All buffers and FFT plans are made once by the constructor; Analyse
// allocates nothing. Not thread-safe (one object per thread); constructing and
// destroying objects is safe from any thread.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hm {

struct PeriodEstimate {
  bool periodic = false;     // a period was found (the fields below are meaningful)
  double periodSamples = 0;  // the fine period, in samples (fractional)
  double coarsePeriodSamples = 0;
  double aperiodicity = 1;   // d' at the chosen dip: 0 exactly periodic, ~1 noise
  bool refined = false;      // the fine stage converged (else periodSamples is the coarse one)
};

class PeriodAnalysis {
 public:
  // d' below which the first dip is taken as the period.
  static constexpr double kDipThreshold = 0.1;
  // d' above which a dip is not a period at all.
  static constexpr double kMaxAperiodicity = 0.3;
  // ... in a pluck's first moments (PitchDetector's attack phase, whose
  // partial fit must then confirm a string): an overdriven or distorted
  // pluck's d' stays at 0.4 to 0.6 for its first 100 to 150 ms (its pick
  // noise and products of distortion), while its dip already lies at the
  // period. On the benchmark's sampled guitars 0.5 gave a first reading
  // within 100 ms in 85.4 % of the files, 0.6 in 85.9 %, 0.7 and 0.8 no more
  // (0.3: 78.1 %).
  static constexpr double kAttackAperiodicity = 0.6;

  // shortestPeriod, longestPeriod: the lag range in samples, 2 <= shortest <
  // longest. Buffer() then takes BufferLength() = 2 x longestPeriod + 2
  // samples. Throws std::invalid_argument on a bad range and
  // std::runtime_error when the FFT cannot be planned.
  PeriodAnalysis(double shortestPeriod, double longestPeriod);
  ~PeriodAnalysis();
  PeriodAnalysis(const PeriodAnalysis&) = delete;
  PeriodAnalysis& operator=(const PeriodAnalysis&) = delete;

  std::size_t BufferLength() const { return length_; }
  // The samples to analyse, in order (either way): the caller fills all BufferLength()
  // of them (finite values, at most about 1e100 in magnitude) before Analyse.
  double* Buffer() { return frame_; }

  // Analyses the buffer (which it may change: fill it again before the next
  // Analyse); meanSquare is the mean of its squared samples as filled.
  // Without refine the coarse period is the estimate (for a caller that
  // refines it its own way). maxAperiodicity: the d' above which the deepest
  // dip is no period (kMaxAperiodicity, or kAttackAperiodicity in an attack).
  PeriodEstimate Analyse(double& meanSquare, bool refine = true, double maxAperiodicity = kMaxAperiodicity);
  // After Analyse: the lag (fractional samples) of the deepest dip of d' in
  // the lag range, at most maxAperiodicity deep, other than the one at
  // chosenLag (give a negative lag when none was chosen); 0 when there is none.
  double OtherDip(double maxAperiodicity, double chosenLag) const;

 private:
  struct Spectrum;  // the FFTs (pitch/Fft.hpp stays in the .cpp)

  void Release();

  void Smooth();
  void CoarseDifference();
  bool PickCoarseDip(double maxAperiodicity, double& lag, double& aperiodicity, std::size_t& doubled) const;
  bool FundamentalIsWeak(double lag, double twice);
  std::size_t FirstDip() const;
  std::size_t DeepestDip() const;
  std::size_t DipWithin(double centre, double reach) const;
  std::size_t DipNear(double centre) const;
  std::size_t SubMultipleDip(std::size_t lag, double ceiling) const;
  bool IsLocalMinimum(std::size_t lag) const;
  double DipDepth(std::size_t lag) const;
  double ParabolicLag(std::size_t lag) const;
  bool RefineLag(double coarsePeriod, double& periodSamples);
  void TaperedWindow(std::size_t count);
  void MakeTaper(std::size_t count);
  void WeighCrossSpectrum(std::size_t windowLength);
  bool NewtonOnCorrelation(double startLag, double maxMove, std::size_t windowLength, double& lag,
                           double* rho = nullptr) const;
  void CorrelationAt(double lag, double& c0, double& c1, double& c2) const;
  struct ShiftedEnergy {
    double value = 0, slope = 0, curve = 0;
  };
  ShiftedEnergy EnergyAt(std::size_t windowLength, std::size_t lag) const;

  std::size_t shortest_;  // lags searched: shortest_ .. longest_ (whole samples)
  std::size_t longest_;
  std::size_t window_;    // coarse window, = longest_ + 1
  std::size_t length_;    // samples in the buffer
  std::size_t coarseSize_;  // FFT points of the coarse stage: >= length_, a power of two
  std::size_t fftSize_;     // of the fine stage: >= 2 x length_
  Spectrum* spectrum_ = nullptr;
  double* frame_ = nullptr;  // length_ samples then zeros (FFT input)
  double* work_ = nullptr;   // FFT scratch, fftSize_ values
  std::complex<double>* signalSpectrum_ = nullptr;  // of frame_
  std::complex<double>* crossSpectrum_ = nullptr;
  std::vector<double> squares_;     // prefix sums of frame_ squared
  std::vector<double> difference_;  // d(tau), tau = 0 .. longest_ + 1
  std::vector<double> normalised_;  // d'(tau)
  std::size_t taperLength_ = 0;     // samples of the taper made last
  struct BinRun {
    std::size_t first = 0, count = 0;
  };
  std::vector<std::complex<double>> weighted_;  // the cross-spectrum's kept bins, weighted, in order
  std::vector<BinRun> runs_;                    // where they are: runs of consecutive bins
  std::size_t runCount_ = 0;
  std::vector<double> taper_;       // the fine window's weights
  std::vector<double> taperSlope_;  // and their first and second derivatives
  std::vector<double> taperCurve_;
  std::vector<double> power_;       // per bin of the fine window's spectrum
  std::vector<double> sorted_;      // scratch for its median
};

}  // namespace hm
