// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fine stage of the pitch detector: the frequency of a string's first
// partial, measured from all its partials, unbiased by the string's
// stiffness.
//
// A stiff string's partials run sharp of the harmonic series,
// f_n = n f0 sqrt(1 + B n^2), so any estimate that treats the sound as
// periodic (a correlation over several periods weighs each partial by its
// power times n^2) reads the first partial sharp, by more the brighter the
// pluck. Here each partial is measured on its own and the stiff-string model
// is fitted to them:
//
// - two Hann windows of the same length L (at least kWindowPeriods periods, so
//   that neighbouring partials stay apart, and at least kMinWindowSeconds),
//   the newest sound and the sound tau = L / 2 before it, go through one FFT
//   each;
// - for each partial n (up to kMaxPartials, below 0.45 x the rate) the band
//   of one partial spacing around where the fit so far puts it gives a rough
//   frequency (the power peak, interpolated) and an exact one: the phase
//   advance of the band's cross-spectrum over tau. The phase of a sinusoid
//   advances by 2 pi f tau whether it decays or not, so decay and the window
//   leave no bias; the rough frequency only picks the whole number of turns;
// - a weighted least-squares line through (f_n / n)^2 = f0^2 + f0^2 B n^2
//   (weights n^2 x the partial's power, which is how precisely its phase says
//   f0) gives f0 and B, and the reading is f1 = f0 sqrt(1 + B), the first
//   partial itself, also where that partial is weak or missing (the line
//   through the first kReadingPartials only, outside an attack; the
//   confidence below through all).
//
// Confidence: partials under kPartialSnr x the noise floor (the median power
// of the spectrum) or kRelativeFloor below the strongest are left out; a fit
// whose partials stray from the model by more than kMaxResidualCents (RMS,
// weighted) or whose B is out of kMaxStiffness is not a string (a chord, an
// inharmonic sound) and gives no reading, unless the partials within
// kRetryFloor of the strongest alone fit within kRetryResidualCents (the weak
// ones were the window's leakage: a pure or clean tone). A string whose first
// partial sounds within kStrongFirstDb of its strongest may stray up to
// kLooseResidualCents (kRoughResidualCents just after an attack, while the
// pluck's pitch still moves within the windows, and there a peak inside the
// first band counts as that partial whether its phase agrees or not,
// firstBandPeaked; PitchDetector takes a fit
// beyond kAttackResidualCents there as a rough candidate, which may start a
// note but moves no reading shown; when even that fails there, the bands are
// measured once more each centred at n x the rough frequency, the partials
// beyond kAnchorOutlierCents of the median f_n / n left out, and the rest
// fitted, a rough candidate again): an overdriven or distorted string's
// products of distortion share its partials' bands and scatter their phases
// by 5 to 8 cents RMS, while a chord, the sound that fits worst, has its
// common period below its lowest string, so that period's first partial is
// missing or weak. (On the benchmark's sampled guitars this rule gave a
// reading in 97 % of the steps instead of 93 %, and its six-string strums
// still none; without the first-partial condition the strums read a
// subharmonic in every step once the limit passed 5 cents.) When the partials below 2 (or 3)
// of the rough frequency hold only noise and those not at its multiples of 2
// (or 3) under kSubharmonicRatio of the power of those that are, the rough frequency was a subharmonic (a quieter second
// string, or the octave guard's mistake) and it is multiplied up first.
// Outside an attack a peak in the first band further than
// kMaxCentsFromRough from the rough frequency counts as noise there: it is
// another sound's (a slapped bass's D2 over its open E1 ringing on, whose
// common period with the A string's partials is the D1 below, read nothing
// for the E1 in that D1's first band; in the attack the band's phase is
// too rough to place it, and a harp's C3 read its octave). So
// it is, too, when its partials 3 and 5 are missing beside strong even ones
// and its first partial is weaker than the strongest of those: a low sound
// of its own an octave under a pluck (the body's thump; OddPartialsMissing).
//
// All buffers and FFTs (pitch/Fft.hpp, one per power of two up to the
// longest window) are made by the constructor; Fit allocates nothing. Not
// thread-safe.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hm {

struct PartialEstimate {
  bool found = false;        // a stiff string's partials fit (the fields below are meaningful)
  double hz = 0;             // f1, the first partial's frequency
  double stiffness = 0;      // B
  double residualCents = 0;  // weighted RMS distance of the partials from the model
  int partials = 0;          // how many partials the fit used
  double firstPartialDb = -300;  // the first partial's power, dB from the strongest (-300: not measured)
  double firstBandDb = -300;     // the first band's most powerful bin, dB from the strongest, its phase agreeing or not
  bool firstBandPeaked = false;  // ... a peak inside the band (not the slope of a partial beside it)
  double delaySamples = 0;   // the middle of the sound measured, before its newest sample
  std::size_t spanSamples = 0;  // the length of the sound measured
  bool fullLag = false;         // measured over the whole lag (not shortened by a limit)
  bool anchored = false;        // by the attack's anchored fit
};

class PartialFit {
 public:
  static constexpr double kWindowPeriods = 4;
  static constexpr double kMinWindowSeconds = 0.02;
  static constexpr int kMaxPartials = 10;
  // The reading is the model's f1 through partials 1 to kReadingPartials
  // only (the confidence still asks all kMaxPartials to fit): a sampled
  // string's partials stray from the stiff-string model by cents, most the
  // weak ninth and tenth, which moved f1 (on the benchmark's sampled guitars
  // the median step lay 0.19 cent from their measured f1 through ten, 0.12
  // through eight), while a chord's common period (an A major strum's A1)
  // fits within the limit through eight partials and only fails through ten.
  // In an attack's first 120 ms the reading keeps all ten (the pitch moves
  // within the windows there; through eight the first readings lay a median
  // 6.2 cents from the note's pitch instead of 4.6).
  static constexpr int kReadingPartials = 8;
  static constexpr double kPartialSnr = 30;
  static constexpr double kRelativeFloor = 1e-4;  // 40 dB below the strongest partial
  static constexpr double kRetryFloor = 1e-2;     // 20 dB: the second fit's, when the first is not a string
  static constexpr double kRetryResidualCents = 0.25;  // ... which must then be a clean tone's
  static constexpr double kMaxResidualCents = 4.5;
  // A fit whose first partial is within kStrongFirstDb of the strongest may
  // stray further: kLooseResidualCents, or kAttackResidualCents just after
  // an attack.
  static constexpr double kStrongFirstDb = 20;
  static constexpr double kLooseResidualCents = 8;
  static constexpr double kAttackResidualCents = 16;
  // The attack's limit, beyond kAttackResidualCents a rough candidate: in
  // the first 100 ms of the benchmark's overdriven and distorted samples the
  // fits stray by 10 to 40 cents while naming the note. 25 gave a first
  // reading within 100 ms in 84.4 % of the sampled files, 40 in 85.9 %, 60
  // no more; the readings of the first 150 ms named the note as before.
  static constexpr double kRoughResidualCents = 40;
  // The attack's anchored fit (the bands at n x the rough frequency, the
  // partials off their median left out): on the benchmark's sampled guitars
  // it gave a first reading within 100 ms in 90.6 % of the files instead of
  // 87.5 % (with outliers beyond 30, 60, 150 or 300 cents: 89.6, 90.1, 90.1
  // and 87.5 %), and on the held-out banks 85.2 % instead of 82.8 %; without
  // the first partial within 6 dB of the strongest, a steel B3 whose sample
  // holds a low E read a twelfth down at first (with 3 dB: the same as 6).
  static constexpr double kAnchorOutlierCents = 100;
  static constexpr double kAnchorFirstDb = 6;
  static constexpr double kMaxStiffness = 0.02;
  static constexpr double kSubharmonicRatio = 0.05;  // 13 dB

  // rate in Hz; longestPeriod: the longest period to be measured, in samples.
  PartialFit(double rate, double longestPeriod);
  ~PartialFit();
  PartialFit(const PartialFit&) = delete;
  PartialFit& operator=(const PartialFit&) = delete;

  // Samples Fit reads (newest first) at most: the span of the longest period.
  std::size_t SpanLength() const { return maxSpan_; }
  // newestFirst: SpanLength() samples, the newest first; roughHz: the
  // period stage's frequency (within a few per cent). With limit, only the
  // newest limit samples are measured (the sound since an attack): the lag
  // between the windows is shortened, down to an eighth of a window, else no
  // estimate. With attack, the sound is a pluck's first moments (its pitch
  // still moving) and the fit may stray up to kRoughResidualCents. The
  // partials n whose bit (1 << n) is set in leaveOut are not measured (they
  // share their band with another string's). windowPeriods, when more than
  // kWindowPeriods, lengthens the windows (to part partials closer than a
  // quarter of roughHz: another string's).
  PartialEstimate Fit(const double* newestFirst, double roughHz, std::size_t limit = SIZE_MAX, bool attack = false,
                      std::uint32_t leaveOut = 0, double windowPeriods = kWindowPeriods);

 private:
  struct Plans;
  struct Band {
    double power = 0;  // band's peak power
    double hz = 0;     // phase-advance frequency
    bool peaked = false;  // its peak lies inside the band (not the slope of a partial beside it)
    bool measured = false;
  };
  void Release();
  void Transform(const double* newestFirst, std::size_t windowLength, std::size_t lag);
  void MakeWindow(std::size_t length);
  double NoiseFloor();
  bool MeasureBand(double centreHz, double spacingHz, Band& band) const;
  double Correction(double roughHz, double noise, bool attack);
  static bool OddPartialsMissing(const double* powers, int measured, double noise);
  void AnchoredFit(double roughHz, double floor, PartialEstimate& estimate);
  void FitAbove(double floor, double roughHz, PartialEstimate& estimate, double maxResidualCents,
                int readingPartials) const;

  double rate_;
  std::size_t maxWindow_ = 0;
  std::size_t maxSpan_ = 0;
  std::size_t maxSize_ = 0;
  Plans* plans_ = nullptr;
  double* inA_ = nullptr;
  double* inB_ = nullptr;
  std::complex<double>* outA_ = nullptr;
  std::complex<double>* outB_ = nullptr;
  std::vector<double> window_;
  std::size_t windowLength_ = 0;
  std::size_t size_ = 0;  // FFT points of the current transform
  std::size_t lag_ = 0;   // tau of the current transform, samples
  std::uint32_t leaveOut_ = 0;  // the partials the current fit leaves out (Fit's leaveOut)
  std::vector<double> power_;
  std::vector<double> sorted_;
  std::vector<Band> bands_;
};

}  // namespace hm
