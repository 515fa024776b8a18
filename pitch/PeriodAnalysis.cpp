// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/PeriodAnalysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "pitch/Fft.hpp"

namespace hm {
namespace {

// The fine stage's window ends this many samples before the buffer's end, so
// that the Newton steps (limited to a quarter period) never lag it out.
constexpr std::size_t kFineGuardSamples = 3;
// Fine iterations: Newton converges in two or three from the coarse lag.
constexpr int kMaxNewtonSteps = 12;
constexpr double kPeriodsStep = 4;  // the fine stage's start: periods multiply by this from dip to dip
constexpr double kMaxNewtonMove = 0.5;  // samples a step
constexpr double kClimbMove = 0.125;
constexpr double kNewtonDoneSamples = 1e-9;
// The phasor of the spectral sums is recomputed exactly this often (bins).
constexpr std::size_t kPhasorRefresh = 256;
// The noise floor's median is taken over every this many bins (the zero
// padding makes neighbours alike anyway).
constexpr std::size_t kMedianStride = 4;
// A dip at a sub-multiple of the chosen lag is taken instead when its d' is at
// most this factor (plus kSubMultipleSlack) of the chosen one's.
constexpr double kSubMultipleFactor = 1.25;
constexpr double kSubMultipleSlack = 0.02;
// The lag is taken for half the period when at twice the lag the signal is
// this much nearer periodic (1 - rho this many times smaller), and not
// nearly periodic at the lag itself.
constexpr double kDoubleLagRatio = 0.3;
constexpr double kDoubleLagFloor = 0.01;
// ... or when it is at least this much nearer periodic (in d' or 1 - rho):
// noise adds to the aperiodicity at every lag alike, so under noise the ratio
// alone stops seeing a weak fundamental (a steel E2 sample 40 dB down, its
// 16-bit input's noise 20 dB below it, read its octave from 0.8 s on while
// d' at the period rose from 0.003 to 0.02). On the benchmark's conditioned
// samples 0.04 read 83.4 % of the steps of the quiet notes instead of 80.7 %
// and moved no figure of the other sounds; 0.03 read 84.0 % but a distorted
// A2 at 44.1 kHz 30 ms later, 0.05 only 81.4 %.
constexpr double kDoubleLagMargin = 0.04;

// Twice the lag is much nearer periodic than the lag itself (aperiodicities,
// d' or 1 - rho).
bool MuchNearerPeriodic(double atTwice, double at) {
  return atTwice < kDoubleLagRatio * at || at - atTwice > kDoubleLagMargin;
}

// Where the sound is no period, the coarse stage tries once more on the
// sound through a low-pass (taps 1 4 6 4 1 over 16, cos^4(pi f / rate): -2
// dB at 0.1 x the rate, -20 dB at 0.3, nothing at the top), at the rates
// where the shortest period is at least this many samples (from about 34
// kHz), so that the highest pitch read loses at most 2.8 dB. d' is
// broadband: noise far above every partial of a string (a cheap input's
// hiss, the noise-shaped dither of an 8-bit file, 10 to 24 kHz at the
// level of the note) made every step aperiodic. Only a retry, so that the
// d' limits keep their meaning where the sound alone was a period (always
// through the low-pass, a synthetic distorted E2 read 60 cents off in its
// attack, its d' there lower). On the benchmark's sampled notes as 8-bit
// files with shaped dither the retry read 97.3 % of the steps instead of
// 59.2 %, the quiet notes with noise 84.7 % instead of 83.4 %, and moved no
// other figure. The retry costs a second coarse pass where there is no
// period.
constexpr std::size_t kSmoothShortestPeriod = 8;

// The noise floor is this many times the median power of the fine window's
// spectrum (the median of pure noise power is ln 2 of its mean).
constexpr double kNoiseFloorFactor = 5.0 / std::numbers::ln2;

std::size_t NextPowerOfTwo(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// a = conj(a) x b, written out: the library's operator checks for infinities
// and NaNs on every product.
inline void ConjugateTimes(std::complex<double>& a, const std::complex<double>& b) {
  const double re = a.real() * b.real() + a.imag() * b.imag();
  const double im = a.real() * b.imag() - a.imag() * b.real();
  a = {re, im};  // conj(a) x b
}

}  // namespace

struct PeriodAnalysis::Spectrum {
  std::unique_ptr<RealFft> coarse;  // real coarseSize_ <-> coarseSize_ / 2 + 1 bins (inverse unnormalised)
  std::unique_ptr<RealFft> fine;    // real fftSize_ -> fftSize_ / 2 + 1 bins
};

PeriodAnalysis::PeriodAnalysis(double shortestPeriod, double longestPeriod) {
  if (!(shortestPeriod >= 2) || !(longestPeriod > shortestPeriod) || !(longestPeriod < 1e6)) {
    throw std::invalid_argument("PeriodAnalysis: the lag range must satisfy 2 <= shortest < longest < 1e6");
  }
  shortest_ = static_cast<std::size_t>(std::floor(shortestPeriod));
  longest_ = static_cast<std::size_t>(std::ceil(longestPeriod)) + 1;
  window_ = longest_ + 1;
  length_ = window_ + longest_ + 1;
  coarseSize_ = NextPowerOfTwo(length_);
  fftSize_ = NextPowerOfTwo(2 * length_);
  const std::size_t bins = fftSize_ / 2 + 1;

  spectrum_ = new Spectrum;
  frame_ = AllocateFftReals(fftSize_);
  work_ = AllocateFftReals(fftSize_);
  signalSpectrum_ = AllocateFftBins(bins);
  crossSpectrum_ = AllocateFftBins(bins);
  try {
    if (!frame_ || !work_ || !signalSpectrum_ || !crossSpectrum_) throw std::bad_alloc();
    spectrum_->coarse = std::make_unique<RealFft>(coarseSize_);
    spectrum_->fine = std::make_unique<RealFft>(fftSize_);
  } catch (const std::exception&) {
    Release();
    throw std::runtime_error("PeriodAnalysis: the FFT could not be planned");
  }
  std::fill(frame_, frame_ + fftSize_, 0.0);
  std::fill(work_, work_ + fftSize_, 0.0);
  squares_.assign(length_ + 1, 0.0);
  difference_.assign(longest_ + 2, 0.0);
  normalised_.assign(longest_ + 2, 1.0);
  taper_.assign(length_, 0.0);
  taperSlope_.assign(length_, 0.0);
  taperCurve_.assign(length_, 0.0);
  power_.assign(bins, 0.0);
  weighted_.assign(bins, {});
  runs_.assign(bins, BinRun{});
  sorted_.assign(bins, 0.0);
}

PeriodAnalysis::~PeriodAnalysis() { Release(); }

void PeriodAnalysis::Release() {
  delete spectrum_;
  spectrum_ = nullptr;
  FreeFftArray(frame_);
  FreeFftArray(work_);
  FreeFftArray(signalSpectrum_);
  FreeFftArray(crossSpectrum_);
  frame_ = work_ = nullptr;
  signalSpectrum_ = crossSpectrum_ = nullptr;
}

PeriodEstimate PeriodAnalysis::Analyse(double& meanSquare, bool refine, double maxAperiodicity) {
  squares_[0] = 0;
  for (std::size_t i = 0; i < length_; ++i) squares_[i + 1] = squares_[i] + frame_[i] * frame_[i];
  meanSquare = squares_[length_] / static_cast<double>(length_);
  PeriodEstimate estimate;
  if (!(squares_[window_] > 0)) return estimate;  // nothing to compare against

  CoarseDifference();
  double lag = 0, aperiodicity = 1;
  std::size_t doubled = 0;
  if (!PickCoarseDip(maxAperiodicity, lag, aperiodicity, doubled)) {
    // Where the sound is no period, perhaps only its noise far above the
    // partials was: once more through the low-pass.
    const bool retry = shortest_ >= kSmoothShortestPeriod;
    if (retry) {
      Smooth();
      CoarseDifference();
    }
    if (!retry || !PickCoarseDip(maxAperiodicity, lag, aperiodicity, doubled)) {
      estimate.aperiodicity = aperiodicity;
      return estimate;
    }
  }
  if (doubled != 0 && FundamentalIsWeak(lag, ParabolicLag(doubled))) {
    lag = ParabolicLag(doubled);
    aperiodicity = DipDepth(doubled);
  }
  estimate.periodic = true;
  estimate.aperiodicity = aperiodicity;
  estimate.coarsePeriodSamples = lag;
  estimate.periodSamples = lag;
  estimate.refined = refine && RefineLag(lag, estimate.periodSamples);
  return estimate;
}

// The buffer through the binomial low-pass (the ends repeated outward: its
// two outermost samples at either end lean on them), and its prefix sums of
// squares again. Linear phase, so every period stays as it was.
void PeriodAnalysis::Smooth() {
  double a = frame_[0], b = frame_[0], c = frame_[0], d = frame_[1];
  for (std::size_t i = 0; i < length_; ++i) {
    const double e = frame_[std::min(length_ - 1, i + 2)];
    frame_[i] = (a + 4.0 * b + 6.0 * c + 4.0 * d + e) / 16.0;
    a = b;
    b = c;
    c = d;
    d = e;
  }
  for (std::size_t i = 0; i < length_; ++i) squares_[i + 1] = squares_[i] + frame_[i] * frame_[i];
}

// d(tau) = Ea + Eb(tau) - 2 r(tau) over the first window_ samples against the
// samples tau later, r through the FFT; then d'(tau) = d(tau) tau / sum d(1..tau).
void PeriodAnalysis::CoarseDifference() {
  std::memcpy(work_, frame_, window_ * sizeof(double));
  std::fill(work_ + window_, work_ + coarseSize_, 0.0);
  spectrum_->coarse->Forward(frame_, signalSpectrum_);
  spectrum_->coarse->Forward(work_, crossSpectrum_);
  const std::size_t bins = coarseSize_ / 2 + 1;
  for (std::size_t k = 0; k < bins; ++k) ConjugateTimes(crossSpectrum_[k], signalSpectrum_[k]);
  spectrum_->coarse->Backward(crossSpectrum_, work_);

  const double scale = 1.0 / static_cast<double>(coarseSize_);
  const double windowEnergy = squares_[window_];
  double runningSum = 0;
  for (std::size_t tau = 0; tau <= longest_ + 1; ++tau) {
    const double shifted = squares_[tau + window_] - squares_[tau];
    const double d = std::max(0.0, windowEnergy + shifted - 2.0 * work_[tau] * scale);
    difference_[tau] = d;
    if (tau == 0) {
      normalised_[0] = 1;
      continue;
    }
    runningSum += d;
    normalised_[tau] = runningSum > 0 ? d * static_cast<double>(tau) / runningSum : 1.0;
  }
}

bool PeriodAnalysis::PickCoarseDip(double maxAperiodicity, double& lag, double& aperiodicity, std::size_t& doubled) const {
  std::size_t chosen = FirstDip();
  if (chosen == 0) {
    chosen = DeepestDip();
    if (chosen == 0 || DipDepth(chosen) > maxAperiodicity) {
      aperiodicity = chosen == 0 ? 1.0 : DipDepth(chosen);
      return false;
    }
  }
  // The octave guard: a dip at a sub-multiple that is nearly as deep is the
  // period, the deeper dip being two or more periods (between whole lags a
  // short period can look shallower than its multiples).
  // A sub-multiple below the range means a pitch above it (a tone of 5 kHz
  // dips at 2, 3 ... of its periods too): none is read.
  const double ceiling = std::min(maxAperiodicity, DipDepth(chosen) * kSubMultipleFactor + kSubMultipleSlack);
  if (const std::size_t shorter = SubMultipleDip(chosen, ceiling)) chosen = shorter;
  if (chosen < shortest_) {
    aperiodicity = DipDepth(chosen);
    return false;
  }
  // The other octave guard, for a weak fundamental: a much deeper dip at twice
  // the lag. Whole lags cannot tell (a short period's dip falls between them),
  // so FundamentalIsWeak decides on the continuous correlation.
  const double depth = DipDepth(chosen);
  doubled = 0;
  if (depth > kDoubleLagFloor) {
    const std::size_t twice = DipNear(2.0 * static_cast<double>(chosen));
    if (twice != 0 && MuchNearerPeriodic(DipDepth(twice), depth)) doubled = twice;
  }
  // A minimum at either end of the range lies outside it.
  if (!IsLocalMinimum(chosen)) return false;
  aperiodicity = DipDepth(chosen);
  lag = ParabolicLag(chosen);
  return true;
}

double PeriodAnalysis::OtherDip(double maxAperiodicity, double chosenLag) const {
  std::size_t deepest = 0;
  for (std::size_t tau = shortest_; tau <= longest_; ++tau) {
    if (!IsLocalMinimum(tau) || !(DipDepth(tau) <= maxAperiodicity)) continue;
    if (std::fabs(static_cast<double>(tau) - chosenLag) < 2.0) continue;
    if (deepest == 0 || DipDepth(tau) < DipDepth(deepest)) deepest = tau;
  }
  return deepest == 0 ? 0.0 : ParabolicLag(deepest);
}

// The first dip below kDipThreshold (at a whole lag, or between two), at its
// deepest whole lag: noise leaves ripples on its slopes. 0 when none.
std::size_t PeriodAnalysis::FirstDip() const {
  for (std::size_t tau = shortest_; tau <= longest_; ++tau) {
    const bool below = normalised_[tau] < kDipThreshold || (IsLocalMinimum(tau) && DipDepth(tau) < kDipThreshold);
    if (!below) continue;
    std::size_t deepest = tau;
    for (++tau; tau <= longest_ && normalised_[tau] < kDipThreshold; ++tau) {
      if (normalised_[tau] < normalised_[deepest]) deepest = tau;
    }
    return deepest;
  }
  return 0;
}

// The local minimum of the least depth in the range; 0 when there is none.
std::size_t PeriodAnalysis::DeepestDip() const {
  std::size_t deepest = 0;
  for (std::size_t tau = shortest_; tau <= longest_; ++tau) {
    if (IsLocalMinimum(tau) && (deepest == 0 || DipDepth(tau) < DipDepth(deepest))) deepest = tau;
  }
  return deepest;
}

// The deepest local minimum of d' within reach of the fractional lag centre
// (below the range too, down to lag 2); 0 when there is none.
std::size_t PeriodAnalysis::DipWithin(double centre, double reach) const {
  const double from = std::max(2.0, std::ceil(centre - reach));
  const double to = std::min(static_cast<double>(longest_), std::floor(centre + reach));
  std::size_t deepest = 0;
  for (auto tau = static_cast<std::size_t>(from); static_cast<double>(tau) <= to; ++tau) {
    if (IsLocalMinimum(tau) && (deepest == 0 || DipDepth(tau) < DipDepth(deepest))) deepest = tau;
  }
  return deepest;
}

// The deepest local minimum within a few samples (2% further off for long
// lags) of the fractional lag centre; 0 when there is none.
std::size_t PeriodAnalysis::DipNear(double centre) const { return DipWithin(centre, 2.0 + 0.02 * centre); }

// The dip near chosen / m (m = 5 .. 2, the shortest first) of depth at most
// ceiling; 0 when there is none.
std::size_t PeriodAnalysis::SubMultipleDip(std::size_t chosen, double ceiling) const {
  for (std::size_t m = 5; m >= 2; --m) {
    const std::size_t dip = DipNear(static_cast<double>(chosen) / static_cast<double>(m));
    if (dip != 0 && DipDepth(dip) <= ceiling) return dip;
  }
  return 0;
}

bool PeriodAnalysis::IsLocalMinimum(std::size_t lag) const {
  return lag >= 2 && lag <= longest_ && normalised_[lag - 1] > normalised_[lag] &&
         normalised_[lag + 1] >= normalised_[lag];
}

// d' at the vertex of the parabola through lag - 1, lag, lag + 1: the depth
// of a dip whose bottom lies between whole lags.
double PeriodAnalysis::DipDepth(std::size_t lag) const {
  const double left = normalised_[lag - 1], centre = normalised_[lag], right = normalised_[lag + 1];
  const double curvature = left - 2.0 * centre + right;
  if (!(curvature > 0)) return centre;
  const double x = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
  return std::max(0.0, centre + 0.5 * (right - left) * x + 0.5 * curvature * x * x);
}

// The vertex of the parabola through d at lag - 1, lag, lag + 1.
double PeriodAnalysis::ParabolicLag(std::size_t lag) const {
  const double left = difference_[lag - 1], centre = difference_[lag], right = difference_[lag + 1];
  const double curvature = left - 2.0 * centre + right;
  double offset = curvature > 0 ? 0.5 * (left - right) / curvature : 0.0;
  offset = std::clamp(offset, -0.5, 0.5);
  return static_cast<double>(lag) + offset;
}

// Whether the period is rather twice the lag: the normalised correlation at
// twice the lag comes much nearer 1 than at the lag (both at their fractional
// maxima, over the same window).
bool PeriodAnalysis::FundamentalIsWeak(double lag, double twice) {
  const std::size_t reach = static_cast<std::size_t>(std::ceil(twice + lag / 4.0)) + kFineGuardSamples;
  if (reach + 2 * shortest_ >= length_) return false;
  const std::size_t windowLength = length_ - reach;
  TaperedWindow(windowLength);
  double at = 0, atTwice = 0, rho = 0, rhoTwice = 0;
  if (!NewtonOnCorrelation(lag, lag / 4.0, windowLength, at, &rho)) return false;
  if (!NewtonOnCorrelation(twice, lag / 4.0, windowLength, atTwice, &rhoTwice)) return false;
  return 1.0 - rho > kDoubleLagFloor && MuchNearerPeriodic(1.0 - rhoTwice, 1.0 - rho);
}

bool PeriodAnalysis::RefineLag(double coarsePeriod, double& periodSamples) {
  // Newton starts at the longest whole number of periods whose dip lies in
  // the coarse difference function, from that dip's own parabola: so it
  // starts with the small error the coarse period had, not that error times
  // the number of periods. The dips of 4, 16, 64 ... periods are found in
  // turn, each from the period the one before gave.
  double period = coarsePeriod;
  double periods = 1;
  for (;;) {
    const double fitting = std::floor((static_cast<double>(longest_) - period / 2.0) / period);
    const double next = std::min(fitting, periods * kPeriodsStep);
    if (next <= periods) break;
    const std::size_t dip = DipWithin(next * period, period / 2.0);
    if (dip == 0) break;
    period = ParabolicLag(dip) / next;
    periods = next;
  }
  const double startLag = periods * period;
  const double reachOfDip = coarsePeriod / 4.0;
  const std::size_t reach = static_cast<std::size_t>(std::ceil(startLag + reachOfDip)) + kFineGuardSamples;
  if (reach + 2 * shortest_ >= length_) return false;
  const std::size_t windowLength = length_ - reach;
  TaperedWindow(windowLength);
  double lag = 0;
  if (!NewtonOnCorrelation(startLag, reachOfDip, windowLength, lag)) return false;
  periodSamples = lag / periods;
  return true;
}

// work_ = the Hann-tapered first count samples, zero-padded; its spectrum
// against the whole buffer's (both of fftSize_ points, which leaves every lag
// of the correlation unaliased), noise-weighted, goes into crossSpectrum_.
void PeriodAnalysis::TaperedWindow(std::size_t count) {
  MakeTaper(count);
  for (std::size_t j = 0; j < count; ++j) work_[j] = taper_[j] * frame_[j];
  std::fill(work_ + count, work_ + fftSize_, 0.0);
  spectrum_->fine->Forward(frame_, signalSpectrum_);
  spectrum_->fine->Forward(work_, crossSpectrum_);
  WeighCrossSpectrum(count);
}

// The Hann window of count samples and its first two derivatives, made only
// when count changes (it stays put while a note sounds).
void PeriodAnalysis::MakeTaper(std::size_t count) {
  if (count == taperLength_) return;
  taperLength_ = count;
  const double step = 2.0 * std::numbers::pi / static_cast<double>(count);
  const double turnRe = std::cos(step), turnIm = std::sin(step);
  double re = 0, im = 0;
  for (std::size_t j = 0; j < count; ++j) {
    if (j % kPhasorRefresh == 0) {
      const double angle = step * (static_cast<double>(j) + 0.5);
      re = std::cos(angle);
      im = std::sin(angle);
    }
    taper_[j] = 0.5 - 0.5 * re;
    taperSlope_[j] = 0.5 * step * im;
    taperCurve_[j] = 0.5 * step * step * re;
    const double nextRe = re * turnRe - im * turnIm;
    im = re * turnIm + im * turnRe;
    re = nextRe;
  }
}

// Noise weighting. The median power of the tapered spectrum (of every
// kMedianStride-th bin) stands for the noise floor, since most bins of a tone
// hold no partial; each bin is weighted by how far the mean power around it,
// over the width of the window's main lobe, stands above that floor. So
// broadband noise is kept out of the correlation, whose peak it would
// otherwise ripple, while every partial keeps its whole lobe.
void PeriodAnalysis::WeighCrossSpectrum(std::size_t windowLength) {
  const std::size_t bins = fftSize_ / 2 + 1;
  for (std::size_t k = 0; k < bins; ++k) {
    // (std::norm goes through std::abs, a hypot, unless built with fast-math.)
    const double re = crossSpectrum_[k].real(), im = crossSpectrum_[k].imag();
    power_[k] = re * re + im * im;
  }
  std::size_t samples = 0;
  for (std::size_t k = 0; k < bins; k += kMedianStride) sorted_[samples++] = power_[k];
  const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(samples / 2);
  std::nth_element(sorted_.begin(), middle, sorted_.begin() + static_cast<std::ptrdiff_t>(samples));
  const double floor = kNoiseFloorFactor * *middle;

  const std::size_t lobe = 2 * fftSize_ / windowLength + 1;  // half the main lobe, in bins
  double lobeSum = 0;  // of power_ over [k - lobe, k + lobe] within the bins
  for (std::size_t k = 0; k < std::min(bins, lobe); ++k) lobeSum += power_[k];
  runCount_ = 0;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < bins; ++k) {
    if (k + lobe < bins) lobeSum += power_[k + lobe];
    if (k > lobe) lobeSum -= power_[k - lobe - 1];
    const std::size_t first = k > lobe ? k - lobe : 0, last = std::min(bins - 1, k + lobe);
    const double local = lobeSum / static_cast<double>(last - first + 1);
    if (!(local > floor)) continue;
    // The real inverse DFT counts every bin but DC and Nyquist twice.
    const double weight = (1.0 - floor / local) * (k == 0 || k == bins - 1 ? 1.0 : 2.0);
    std::complex<double> product = crossSpectrum_[k];
    ConjugateTimes(product, signalSpectrum_[k]);
    weighted_[kept++] = product * weight;
    if (runCount_ > 0 && runs_[runCount_ - 1].first + runs_[runCount_ - 1].count == k) {
      ++runs_[runCount_ - 1].count;
    } else {
      runs_[runCount_++] = BinRun{k, 1};
    }
  }
}

// Newton's method on log rho(tau) = log c(tau) - log Eb(tau) / 2 from
// startLag, c and its derivatives from the cross-spectrum, Eb from its
// Taylor expansion at the nearest whole lag. False when it leaves maxMove or
// does not converge.
bool PeriodAnalysis::NewtonOnCorrelation(double startLag, double maxMove, std::size_t windowLength, double& lag,
                                         double* rho) const {
  lag = startLag;
  std::size_t centre = 0;
  ShiftedEnergy energy;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const auto nearest = static_cast<std::size_t>(std::llround(lag));
    if (nearest != centre) {
      centre = nearest;
      if (centre + windowLength > length_) return false;
      energy = EnergyAt(windowLength, centre);
      if (!(energy.value > 0)) return false;
    }
    double c0 = 0, c1 = 0, c2 = 0;
    CorrelationAt(lag, c0, c1, c2);
    if (!(c0 > 0)) return false;
    const double u = lag - static_cast<double>(centre);
    const double e0 = energy.value + u * energy.slope + 0.5 * u * u * energy.curve;
    const double slope = energy.slope + u * energy.curve;
    const double e2 = energy.curve;
    if (!(e0 > 0)) return false;
    const double gradient = c1 / c0 - 0.5 * slope / e0;
    const double curvature = c2 / c0 - (c1 / c0) * (c1 / c0) - 0.5 * (e2 / e0 - (slope / e0) * (slope / e0));
    // Where rho is not concave, a short climb along the gradient instead.
    const double move = curvature < 0 ? std::clamp(-gradient / curvature, -kMaxNewtonMove, kMaxNewtonMove)
                                      : std::copysign(kClimbMove, gradient);
    lag += move;
    if (std::fabs(lag - startLag) > maxMove) return false;
    if (std::fabs(move) < kNewtonDoneSamples) {
      if (rho) {
        const double windowEnergy = EnergyAt(windowLength, 0).value;
        *rho = c0 / static_cast<double>(fftSize_) / std::sqrt(windowEnergy * e0);
      }
      return true;
    }
  }
  return false;
}

// c(lag) and its first two derivatives (one common positive scale) as the
// band-limited interpolation of the cross-correlation: the real inverse DFT of
// the cross-spectrum at a fractional lag.
void PeriodAnalysis::CorrelationAt(double lag, double& c0, double& c1, double& c2) const {
  const double binStep = 2.0 * std::numbers::pi / static_cast<double>(fftSize_);
  const double angle = binStep * lag;
  const double turnRe = std::cos(angle), turnIm = std::sin(angle);
  double s0 = 0, s1 = 0, s2 = 0;
  const std::complex<double>* value = weighted_.data();
  for (std::size_t r = 0; r < runCount_; ++r) {
    const BinRun run = runs_[r];
    double zRe = 0, zIm = 0;
    for (std::size_t i = 0; i < run.count; ++i, ++value) {
      const std::size_t k = run.first + i;
      if (i % kPhasorRefresh == 0) {
        const double a = angle * static_cast<double>(k);
        zRe = std::cos(a);
        zIm = std::sin(a);
      }
      const double pRe = value->real() * zRe - value->imag() * zIm;
      const double pIm = value->real() * zIm + value->imag() * zRe;
      const double kk = static_cast<double>(k);
      s0 += pRe;
      s1 += kk * pIm;
      s2 += kk * kk * pRe;
      const double nextRe = zRe * turnRe - zIm * turnIm;
      zIm = zRe * turnIm + zIm * turnRe;
      zRe = nextRe;
    }
  }
  c0 = s0;
  c1 = -binStep * s1;
  c2 = -binStep * binStep * s2;
}

// Eb(lag) = sum of taper(j) x(j + lag)^2 and its derivatives in lag. These
// are sums with the taper's own smooth derivatives as weights (the window
// moves over the squared signal), not differences of neighbouring lags, which
// noise would make ragged.
PeriodAnalysis::ShiftedEnergy PeriodAnalysis::EnergyAt(std::size_t windowLength, std::size_t lag) const {
  ShiftedEnergy energy;
  const double* shifted = frame_ + lag;
  for (std::size_t j = 0; j < windowLength; ++j) {
    const double square = shifted[j] * shifted[j];
    energy.value += taper_[j] * square;
    energy.slope -= taperSlope_[j] * square;
    energy.curve += taperCurve_[j] * square;
  }
  return energy;
}

}  // namespace hm
