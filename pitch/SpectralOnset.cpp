// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/SpectralOnset.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "pitch/Fft.hpp"

namespace hm {
namespace {

std::size_t NextPowerOfTwo(std::size_t n) {
  std::size_t p = 4;
  while (p < n) p <<= 1;
  return p;
}

constexpr std::size_t kSpectra = SpectralOnset::kReferenceTo + 1;
// The noise floor's median is taken over every this many bins.
constexpr std::size_t kMedianStride = 4;

// Samples summed into one, so that the FFT is half as long at 48 kHz:
// the rate is lowered to at least kDecimatedRate, which still holds every
// bin read (kHighestHz).
constexpr double kDecimatedRate = 24000;
std::size_t Decimation(double rate) { return std::max<std::size_t>(1, static_cast<std::size_t>(rate / kDecimatedRate)); }

}  // namespace

SpectralOnset::SpectralOnset(double rate)
    : rate_(rate / static_cast<double>(Decimation(rate))),
      decimation_(Decimation(rate)),
      points_(NextPowerOfTwo(static_cast<std::size_t>(std::ceil(kWindowSeconds * rate_)))) {
  const double binHz = rate_ / static_cast<double>(points_);
  lowBin_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(kLowestHz / binHz)));
  highBin_ = std::min(points_ / 2 - 1, static_cast<std::size_t>(std::floor(std::min(kHighestHz, 0.45 * rate_) / binHz)));
  if (highBin_ <= lowBin_) highBin_ = lowBin_ + 1;
  fft_ = std::make_unique<RealFft>(points_);
  in_ = AllocateFftReals(points_);
  out_ = AllocateFftBins(points_ / 2 + 1);
  if (!in_ || !out_) {
    FreeFftArray(in_);
    FreeFftArray(out_);
    throw std::runtime_error("SpectralOnset: out of memory for the FFT");
  }
  window_.resize(points_);
  const double step = 2.0 * std::numbers::pi / static_cast<double>(points_);
  for (std::size_t j = 0; j < points_; ++j) window_[j] = 0.5 - 0.5 * std::cos(step * (static_cast<double>(j) + 0.5));
  const std::size_t bins = highBin_ - lowBin_ + 1;
  history_.assign(kSpectra * bins, 0.0);
  sorted_.assign(points_ / 2 / kMedianStride + 1, 0.0);
  reference_.assign(bins, 0.0);
  risen_.assign(bins, 0.0);
  old_.assign(bins, 0.0);
  pendingRisen_.assign(bins, 0.0);
  pendingOld_.assign(bins, 0.0);
}

SpectralOnset::~SpectralOnset() {
  FreeFftArray(in_);
  FreeFftArray(out_);
}

void SpectralOnset::Reset() {
  std::fill(history_.begin(), history_.end(), 0.0);
  std::fill(risen_.begin(), risen_.end(), 0.0);
  std::fill(old_.begin(), old_.end(), 0.0);
  newest_ = 0;
  steps_ = 0;
  run_ = 0;
  fraction_ = 0;
}

bool SpectralOnset::Step(const double* newestFirst) {
  // Summing decimation_ samples is a crude low-pass: what aliases below
  // kHighestHz lies within a few kHz of the input's Nyquist frequency, where
  // a string holds next to nothing. (Summing 4 at 48 kHz, down to 12 kHz,
  // let the products of distortion alias below 5 kHz: a distorted G#2 over
  // an F#2 rose in only 16 % of the power, and was missed.)
  for (std::size_t j = 0; j < points_; ++j) {
    const double* from = newestFirst + j * decimation_;
    double sum = 0;
    for (std::size_t i = 0; i < decimation_; ++i) sum += from[i];
    in_[j] = window_[j] * sum;
  }
  fft_->Forward(in_, out_);
  const std::size_t bins = highBin_ - lowBin_ + 1;
  newest_ = (newest_ + 1) % kSpectra;
  double* now = history_.data() + newest_ * bins;
  double total = 0;
  for (std::size_t i = 0; i < bins; ++i) {
    const std::complex<double>& v = out_[lowBin_ + i];
    now[i] = v.real() * v.real() + v.imag() * v.imag();
    total += now[i];
  }
  ++steps_;
  fraction_ = 0;
  if (steps_ <= kReferenceTo || !(total > 0)) {
    run_ = 0;
    return false;
  }
  // The noise: the median power of the whole spectrum (a low string's
  // partials fill much of the band read, but not the bins above it).
  std::size_t count = 0;
  for (std::size_t k = 1; k <= points_ / 2; k += kMedianStride) {
    const std::complex<double>& v = out_[k];
    sorted_[count++] = v.real() * v.real() + v.imag() * v.imag();
  }
  const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(sorted_.begin(), middle, sorted_.begin() + static_cast<std::ptrdiff_t>(count));
  const double floor = kBinSnr * *middle;
  std::fill(reference_.begin(), reference_.end(), 0.0);
  for (std::size_t back = kReferenceFrom; back <= kReferenceTo; ++back) {
    const double* then = history_.data() + ((newest_ + kSpectra - back) % kSpectra) * bins;
    for (std::size_t i = 0; i < bins; ++i) reference_[i] = std::max(reference_[i], then[i]);
  }
  double gained = 0;
  for (std::size_t i = 0; i < bins; ++i) {
    if (Rose(now, i, floor)) gained += now[i] - reference_[i];
  }
  fraction_ = gained / total;
  run_ = fraction_ >= kOnsetFraction ? run_ + 1 : 0;
  // A run's first step is kept aside (the last onset's risen power stays
  // until the run is an onset).
  if (run_ == 1) std::copy(reference_.begin(), reference_.end(), pendingOld_.begin());
  std::vector<double>& risen = run_ < kOnsetSteps ? pendingRisen_ : risen_;
  if (run_ == kOnsetSteps) {
    std::copy(pendingOld_.begin(), pendingOld_.end(), old_.begin());
    std::copy(pendingRisen_.begin(), pendingRisen_.end(), risen_.begin());
  }
  if (run_ == 1) std::fill(risen.begin(), risen.end(), 0.0);
  if (run_ > 0) {
    for (std::size_t i = 0; i < bins; ++i) {
      if (Rose(now, i, floor)) risen[i] = std::max(risen[i], now[i] - reference_[i]);
    }
  }
  return run_ == kOnsetSteps;
}

// Bin i has risen: its power and that of its band (the bins beside it, a
// partial's main lobe) are above the floor and kRiseRatio times the
// reference's.
bool SpectralOnset::Rose(const double* now, std::size_t i, double floor) const {
  if (!(now[i] > floor) || !(now[i] > reference_[i])) return false;
  const std::size_t from = i > kBandBins ? i - kBandBins : 0, to = std::min(i + kBandBins, reference_.size() - 1);
  double band = 0, before = 0;
  for (std::size_t j = from; j <= to; ++j) {
    band += now[j];
    before += reference_[j];
  }
  return band > kRiseRatio * before;
}

void SpectralOnset::RisenNear(double hz, double spacingHz, double& risen, double& old) const {
  risen = old = 0;
  const double binHz = rate_ / static_cast<double>(points_);
  const double from = std::ceil((hz - spacingHz / 4) / binHz), to = std::floor((hz + spacingHz / 4) / binHz);
  for (double k = std::max(from, static_cast<double>(lowBin_)); k <= std::min(to, static_cast<double>(highBin_)); ++k) {
    const auto i = static_cast<std::size_t>(k) - lowBin_;
    risen += risen_[i];
    old += old_[i];
  }
}


double SpectralOnset::TotalRisen() const {
  double total = 0;
  for (double risen : risen_) total += risen;
  return total;
}

}  // namespace hm
