// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/PartialFit.hpp"

#include "pitch/Fft.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace hm {
namespace {

constexpr std::size_t kSmallestSize = 64;     // FFT points of the shortest transform
constexpr std::size_t kWindowQuantum = 32;    // window lengths are rounded up to this, so the
                                              // window is remade only when the note changes
constexpr double kHighestPartialOfRate = 0.45;
constexpr double kMissingOddDb = 25;
constexpr double kLoudNeighboursDb = 10;  // above the partials' floor
constexpr double kMaxCentsFromRough = 50;     // f1 this far from the period stage's estimate is not it
constexpr std::size_t kMedianStride = 2;

std::size_t NextPowerOfTwo(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

int Log2(std::size_t powerOfTwo) {
  int bits = 0;
  while ((std::size_t{1} << bits) < powerOfTwo) ++bits;
  return bits;
}

// Running sums of a weighted least-squares line y = a + b x.
struct LineFit {
  double w = 0, wx = 0, wy = 0, wxx = 0, wxy = 0;
  int count = 0;
  void Add(double x, double y, double weight) {
    w += weight;
    wx += weight * x;
    wy += weight * y;
    wxx += weight * x * x;
    wxy += weight * x * y;
    ++count;
  }
  // False when nothing was added; with one distinct x the slope is 0.
  bool Solve(double& a, double& b) const {
    if (!(w > 0)) return false;
    const double det = w * wxx - wx * wx;
    if (count < 2 || !(det > 1e-12 * w * wxx)) {
      a = wy / w;
      b = 0;
      return true;
    }
    b = (w * wxy - wx * wy) / det;
    a = (wy - b * wx) / w;
    return true;
  }
};

}  // namespace

struct PartialFit::Plans {
  std::vector<std::unique_ptr<RealFft>> forward;  // index log2(points)
};

PartialFit::PartialFit(double rate, double longestPeriod) : rate_(rate) {
  if (!(rate > 0) || !(longestPeriod >= 2) || !(longestPeriod < 1e6)) {
    throw std::invalid_argument("PartialFit: bad rate or period");
  }
  maxWindow_ = static_cast<std::size_t>(std::ceil(std::max(kWindowPeriods * longestPeriod, kMinWindowSeconds * rate))) +
               kWindowQuantum;
  maxSpan_ = maxWindow_ + maxWindow_ * 3 / 4 + 1;
  maxSize_ = std::max(kSmallestSize, NextPowerOfTwo(maxWindow_));
  const std::size_t bins = maxSize_ / 2 + 1;
  plans_ = new Plans;
  inA_ = AllocateFftReals(maxSize_);
  inB_ = AllocateFftReals(maxSize_);
  outA_ = AllocateFftBins(bins);
  outB_ = AllocateFftBins(bins);
  if (!inA_ || !inB_ || !outA_ || !outB_) {
    Release();
    throw std::runtime_error("PartialFit: out of memory for the FFT");
  }
  try {
    plans_->forward.resize(static_cast<std::size_t>(Log2(maxSize_)) + 1);
    for (std::size_t points = kSmallestSize; points <= maxSize_; points <<= 1) {
      plans_->forward[static_cast<std::size_t>(Log2(points))] = std::make_unique<RealFft>(points);
    }
  } catch (...) {
    Release();
    throw;
  }
  window_.assign(maxWindow_, 0.0);
  power_.assign(bins, 0.0);
  sorted_.assign(bins, 0.0);
  bands_.assign(kMaxPartials + 1, Band{});
}

PartialFit::~PartialFit() { Release(); }

void PartialFit::Release() {
  delete plans_;
  plans_ = nullptr;
  FreeFftArray(inA_);
  FreeFftArray(inB_);
  FreeFftArray(outA_);
  FreeFftArray(outB_);
  inA_ = inB_ = nullptr;
  outA_ = outB_ = nullptr;
}

void PartialFit::MakeWindow(std::size_t length) {
  if (length == windowLength_) return;
  windowLength_ = length;
  const double step = 2.0 * std::numbers::pi / static_cast<double>(length);
  for (std::size_t j = 0; j < length; ++j) window_[j] = 0.5 - 0.5 * std::cos(step * (static_cast<double>(j) + 0.5));
}

// The two windows, the newest L samples and the L samples lag before them,
// into outA_ and outB_; their summed power per bin into power_.
void PartialFit::Transform(const double* newestFirst, std::size_t windowLength, std::size_t lag) {
  MakeWindow(windowLength);
  size_ = std::max(kSmallestSize, NextPowerOfTwo(windowLength));
  lag_ = lag;
  for (std::size_t j = 0; j < windowLength; ++j) {
    inA_[j] = window_[j] * newestFirst[j];
    inB_[j] = window_[j] * newestFirst[j + lag];
  }
  std::fill(inA_ + windowLength, inA_ + size_, 0.0);
  std::fill(inB_ + windowLength, inB_ + size_, 0.0);
  RealFft& fft = *plans_->forward[static_cast<std::size_t>(Log2(size_))];
  fft.Forward(inA_, outA_);
  fft.Forward(inB_, outB_);
  const std::size_t bins = size_ / 2 + 1;
  for (std::size_t k = 0; k < bins; ++k) {
    const double a = outA_[k].real() * outA_[k].real() + outA_[k].imag() * outA_[k].imag();
    const double b = outB_[k].real() * outB_[k].real() + outB_[k].imag() * outB_[k].imag();
    power_[k] = a + b;
  }
}

// The median power of the spectrum: most bins of a string's spectrum hold no
// partial, so it stands for the noise.
double PartialFit::NoiseFloor() {
  const std::size_t bins = size_ / 2 + 1;
  std::vector<double>& sorted = sorted_;
  std::size_t count = 0;
  for (std::size_t k = 1; k < bins; k += kMedianStride) sorted[count++] = power_[k];
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(sorted.begin(), middle, sorted.begin() + static_cast<std::ptrdiff_t>(count));
  return *middle;
}

// One partial in the band centreHz +- spacingHz / 2: its peak power, and its
// frequency from the phase advance over the lag. False when the band lies
// outside the spectrum or its peak is at its edge (a neighbour's slope).
bool PartialFit::MeasureBand(double centreHz, double spacingHz, Band& band) const {
  band = Band{};
  const double binHz = rate_ / static_cast<double>(size_);
  const std::size_t bins = size_ / 2 + 1;
  const double low = std::max(1.0, std::ceil((centreHz - spacingHz / 2) / binHz));
  const double high = std::min(static_cast<double>(bins - 2), std::floor((centreHz + spacingHz / 2) / binHz));
  if (!(high - low >= 2)) return false;
  const auto first = static_cast<std::size_t>(low), last = static_cast<std::size_t>(high);
  std::size_t peak = first;
  for (std::size_t k = first; k <= last; ++k) {
    if (power_[k] > power_[peak]) peak = k;
  }
  band.power = power_[peak];
  if (peak == first || peak == last || !(power_[peak] > 0)) return false;
  band.peaked = true;
  const double l = std::log(power_[peak - 1] + 1e-300), c = std::log(power_[peak]), r = std::log(power_[peak + 1] + 1e-300);
  const double curvature = l - 2 * c + r;
  const double offset = curvature < 0 ? std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5) : 0.0;
  const double roughHz = (static_cast<double>(peak) + offset) * binHz;

  // The window's main lobe: 2 bins of its own length either side.
  const auto lobe = static_cast<std::size_t>(std::ceil(2.0 * static_cast<double>(size_) / static_cast<double>(windowLength_)));
  const std::size_t from = std::max(first, peak > lobe ? peak - lobe : 0), to = std::min(last, peak + lobe);
  double re = 0, im = 0;  // sum of B conj(A): the newer window A is the older one advanced
  for (std::size_t k = from; k <= to; ++k) {
    const std::complex<double>& a = outA_[k];
    const std::complex<double>& b = outB_[k];
    re += b.real() * a.real() + b.imag() * a.imag();
    im += b.imag() * a.real() - b.real() * a.imag();
  }
  const double lag = static_cast<double>(lag_);
  const double turn = std::atan2(im, re) / (2.0 * std::numbers::pi);  // fraction of a turn, -0.5 .. 0.5
  const double turns = std::round(roughHz * lag / rate_ - turn) + turn;
  band.hz = turns * rate_ / lag;
  // The phase and the peak must tell the same frequency: else the band holds
  // more than one sound (or only leakage).
  band.measured = band.hz > 0 && std::fabs(band.hz - roughHz) <= binHz;
  return band.measured;
}

// What the rough frequency is to be multiplied by: 2 or 3 when the partials
// below that number hold only noise and those off its multiples are all but
// missing (it was a subharmonic
// of the note: a quieter second string, or the octave guard's mistake); else 1.
// Outside an attack the first band's peak counts only near the rough
// frequency (within kMaxCentsFromRough, as the fit's f1 must be).
double PartialFit::Correction(double roughHz, double noise, bool attack) {
  const double top = kHighestPartialOfRate * rate_;
  std::array<double, kMaxPartials + 1> powers{};  // band n's peak, the noise where there is none
  int measured = 0;
  for (int m : {2, 3}) {
    double on = 0, off = 0, strongestOn = 0;
    int onCount = 0;
    bool lowestEmpty = true;  // the partials below m hold nothing above the noise
    for (int n = 1; n <= kMaxPartials && n * roughHz < top; ++n) {
      Band band;
      const bool inside = MeasureBand(n * roughHz, roughHz, band);
      // A first band's peak far from the series' place is another sound's (a
      // string ringing on under this one), not its first partial.
      const bool placed = n > 1 || attack ||
                          (inside && std::fabs(1200.0 * std::log2(band.hz / roughHz)) <= kMaxCentsFromRough);
      const double power = placed ? std::max(band.power, noise) : noise;
      // (A peak at the band's edge is the slope of the partial beside it.)
      if (n < m && inside && placed && band.power > kPartialSnr * noise) lowestEmpty = false;
      powers[static_cast<std::size_t>(n)] = inside ? std::max(band.power, noise) : noise;
      measured = n;
      if (n % m == 0) {
        on += power;
        strongestOn = std::max(strongestOn, power);
        ++onCount;
      } else {
        off += power;
      }
    }
    if (lowestEmpty && onCount >= 2 && off < kSubharmonicRatio * on) return m;
    if (m == 2 && powers[1] < strongestOn && OddPartialsMissing(powers.data(), measured, noise)) return m;
  }
  return 1;
}

// Whether partials 3 and 5 of a series lie far below the even ones beside
// them: each at least kMissingOddDb under its two neighbours' mean in dB,
// and those well above the noise. Then the series is a string an octave up,
// and its first partial a short low sound of its own under it (the body's
// thump, a sympathetic string): a string has its odd partials (a pluck at the
// middle takes the even ones; one at a third, the third and sixth). On the
// benchmark's sampled guitars, in about 190 000 steps of single notes, one
// candidate had both 25 dB under so, and no other over 6; in a nylon A4's first
// 50 ms on a bank it was never tuned on, with a thump an octave down in
// the sample, 55 to 60.
bool PartialFit::OddPartialsMissing(const double* powers, int measured, double noise) {
  if (measured < 6) return false;
  const double loudDb = 10.0 * std::log10(kPartialSnr * noise) + kLoudNeighboursDb;
  for (int n : {3, 5}) {
    const double neighboursDb = 5.0 * (std::log10(powers[n - 1]) + std::log10(powers[n + 1]));
    if (neighboursDb < loudDb || neighboursDb - 10.0 * std::log10(powers[n]) < kMissingOddDb) return false;
  }
  return true;
}

PartialEstimate PartialFit::Fit(const double* newestFirst, double roughHz, std::size_t limit, bool attack,
                                std::uint32_t leaveOut, double windowPeriods) {
  PartialEstimate estimate;
  leaveOut_ = leaveOut;
  if (!(roughHz > 0) || !(roughHz < kHighestPartialOfRate * rate_)) return estimate;
  const double period = rate_ / roughHz;
  const double periods = std::max(kWindowPeriods, windowPeriods);
  auto windowLength = static_cast<std::size_t>(std::ceil(std::max(periods * period, kMinWindowSeconds * rate_)));
  windowLength = std::min(maxWindow_, (windowLength + kWindowQuantum - 1) / kWindowQuantum * kWindowQuantum);
  std::size_t lag = windowLength * 3 / 4;
  estimate.fullLag = windowLength + lag <= limit;
  if (!estimate.fullLag) {
    if (limit < windowLength + windowLength / 8) return estimate;
    lag = limit - windowLength;
  }
  Transform(newestFirst, windowLength, lag);
  estimate.delaySamples = static_cast<double>(windowLength + lag) / 2.0;
  estimate.spanSamples = windowLength + lag;
  const double noise = NoiseFloor();
  const double floor = kPartialSnr * noise;

  roughHz *= Correction(roughHz, noise, attack);
  const double top = kHighestPartialOfRate * rate_;

  // Partial by partial, each band centred where the fit of those before puts it.
  LineFit line;
  double a = roughHz * roughHz, b = 0;
  double strongest = 0;
  for (int n = 1; n <= kMaxPartials; ++n) {
    const double nn = static_cast<double>(n);
    const double stiffness = std::clamp(b / a, 0.0, kMaxStiffness);
    const double centre = nn * std::sqrt(a * (1.0 + stiffness * nn * nn));
    Band& band = bands_[static_cast<std::size_t>(n)];
    band = Band{};
    if (!(centre < top)) break;
    if ((leaveOut_ >> n & 1u) != 0 || !MeasureBand(centre, centre / nn, band) ||
        !(band.power > std::max(floor, kRelativeFloor * strongest))) {
      band.measured = false;
      continue;
    }
    strongest = std::max(strongest, band.power);
    const double f = band.hz / nn;
    line.Add(nn * nn, f * f, nn * nn * band.power);
    line.Solve(a, b);
  }
  // Again without the partials far below the strongest (their phase is the
  // neighbours' leakage as much as their own). When that is not a string,
  // once more with the strong partials alone: a weak band can hold the
  // window's leakage of a strong partial, whose phase, wrapped over the lag,
  // passes for a partial of its own (a pure tone then "has" a second partial
  // off the series, and its fit an impossible stiffness).
  const Band& first = bands_[1];
  estimate.firstPartialDb = first.measured && strongest > 0 ? 10.0 * std::log10(first.power / strongest) : -300.0;
  estimate.firstBandDb = first.power > 0 && strongest > 0 ? 10.0 * std::log10(first.power / strongest) : -300.0;
  estimate.firstBandPeaked = first.peaked;
  // (In an attack the reading keeps all the partials: there the pitch moves
  // within the windows, and the upper partials' strays matter less than
  // their number.)
  const int reading = attack ? kMaxPartials : kReadingPartials;
  FitAbove(kRelativeFloor * strongest, roughHz, estimate, kMaxResidualCents, reading);
  if (!estimate.found) FitAbove(kRetryFloor * strongest, roughHz, estimate, kRetryResidualCents, reading);
  // Last, a string whose first partial sounds may stray further (the
  // products of distortion; the attack): tried after the clean tone's fit,
  // which reads a clean tone exactly where this one would keep its leakage.
  // In an attack a peak inside the first band counts whether or not its
  // phase agrees with it yet: the pitch still moves within the windows and
  // the products of distortion share the band (an overdriven E2 read first
  // at 150 ms instead of 100; the peak at the band's edge, the slope of a
  // partial beside it, read a strum's common period).
  const double firstDb = attack && estimate.firstBandPeaked
                             ? std::max(estimate.firstPartialDb, estimate.firstBandDb)
                             : estimate.firstPartialDb;
  if (!estimate.found && firstDb >= -kStrongFirstDb) {
    FitAbove(kRelativeFloor * strongest, roughHz, estimate, !attack ? kLooseResidualCents : kRoughResidualCents, reading);
  }
  if (!estimate.found && attack) AnchoredFit(roughHz, floor, estimate);
  return estimate;
}

// The attack's last try: every band centred at n x roughHz, so that a wrong
// early band (the pick's noise, a stray product of distortion) cannot move
// the later ones as it does where each band is centred by the fit so far;
// the partials further than kAnchorOutlierCents from the power-weighted
// median of f_n / n are left out, and the rest fitted within
// kRoughResidualCents, when the first partial is within kAnchorFirstDb of
// the strongest and at least 3 partials are left.
void PartialFit::AnchoredFit(double roughHz, double floor, PartialEstimate& estimate) {
  const double top = kHighestPartialOfRate * rate_;
  double strongest = 0;
  for (int n = 1; n <= kMaxPartials; ++n) {
    const double nn = static_cast<double>(n);
    Band& band = bands_[static_cast<std::size_t>(n)];
    band = Band{};
    if (!(nn * roughHz < top)) break;
    if ((leaveOut_ >> n & 1u) != 0 || !MeasureBand(nn * roughHz, roughHz, band) || !(band.power > floor)) {
      band.measured = false;
      continue;
    }
    strongest = std::max(strongest, band.power);
  }
  const Band& first = bands_[1];
  if (!first.measured || 10.0 * std::log10(first.power / strongest) < -kAnchorFirstDb) return;
  std::array<std::pair<double, double>, kMaxPartials> perPartial{};  // f_n / n and its power
  std::size_t count = 0;
  double total = 0;
  for (int n = 1; n <= kMaxPartials; ++n) {
    const Band& band = bands_[static_cast<std::size_t>(n)];
    if (!band.measured || band.power < kRelativeFloor * strongest) continue;
    perPartial[count++] = {band.hz / n, band.power};
    total += band.power;
  }
  if (count < 3) return;
  std::sort(perPartial.begin(), perPartial.begin() + static_cast<std::ptrdiff_t>(count));
  double median = perPartial[0].first, below = 0;
  for (std::size_t i = 0; i < count && below < total / 2; ++i) {
    median = perPartial[i].first;
    below += perPartial[i].second;
  }
  for (int n = 1; n <= kMaxPartials; ++n) {
    Band& band = bands_[static_cast<std::size_t>(n)];
    if (band.measured && std::fabs(1200.0 * std::log2(band.hz / n / median)) > kAnchorOutlierCents) band.measured = false;
  }
  if (!bands_[1].measured) return;
  PartialEstimate anchored = estimate;
  anchored.firstPartialDb = 10.0 * std::log10(first.power / strongest);
  FitAbove(kRelativeFloor * strongest, roughHz, anchored, kRoughResidualCents, kMaxPartials);
  if (anchored.found && anchored.partials >= 3) {
    estimate = anchored;
    estimate.anchored = true;
  }
}

// The stiff-string fit of the measured partials of at least floor power,
// into estimate (its other fields kept); found when it strays from the model
// by at most maxResidualCents; its f1 from the partials up to
// readingPartials where at least 3 of them were measured.
void PartialFit::FitAbove(double floor, double roughHz, PartialEstimate& estimate, double maxResidualCents,
                          int readingPartials) const {
  LineFit kept, reading;
  for (int n = 1; n <= kMaxPartials; ++n) {
    const Band& band = bands_[static_cast<std::size_t>(n)];
    if (!band.measured || band.power < floor) continue;
    const double nn = static_cast<double>(n), f = band.hz / nn;
    kept.Add(nn * nn, f * f, nn * nn * band.power);
    if (n <= readingPartials) reading.Add(nn * nn, f * f, nn * nn * band.power);
  }
  double a = 0, b = 0;
  estimate.found = false;
  if (!kept.Solve(a, b) || !(a > 0) || !(a + b > 0)) return;
  double squares = 0, weights = 0;
  for (int n = 1; n <= kMaxPartials; ++n) {
    const Band& band = bands_[static_cast<std::size_t>(n)];
    if (!band.measured || band.power < floor) continue;
    const double nn = static_cast<double>(n);
    const double model = nn * std::sqrt(std::max(1e-300, a + b * nn * nn));
    const double cents = 1200.0 * std::log2(band.hz / model);
    squares += nn * nn * band.power * cents * cents;
    weights += nn * nn * band.power;
  }
  estimate.partials = kept.count;
  estimate.residualCents = std::sqrt(squares / weights);
  if (reading.count >= 3 && reading.count < kept.count) {
    double ra = 0, rb = 0;
    if (reading.Solve(ra, rb) && ra > 0 && ra + rb > 0) {
      a = ra;
      b = rb;
    }
  }
  estimate.stiffness = b / a;
  estimate.hz = std::sqrt(a + b);
  estimate.found = estimate.residualCents <= maxResidualCents && std::fabs(estimate.stiffness) <= kMaxStiffness &&
                   std::fabs(1200.0 * std::log2(estimate.hz / roughHz)) <= kMaxCentsFromRough;
}

}  // namespace hm
