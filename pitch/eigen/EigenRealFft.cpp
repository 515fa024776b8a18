// SPDX-License-Identifier: GPL-2.0-or-later
// RealFft over Eigen's header-only FFT (its default, kissfft-derived
// implementation): the page's FFT, where there is no FFTW.
#include <unsupported/Eigen/FFT>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "pitch/Fft.hpp"

namespace hm {

// Eigen's FFT takes any alignment.
double* AllocateFftReals(std::size_t count) {
  return count > SIZE_MAX / sizeof(double) ? nullptr : static_cast<double*>(std::malloc(count * sizeof(double)));
}
std::complex<double>* AllocateFftBins(std::size_t count) {
  using Bin = std::complex<double>;
  return count > SIZE_MAX / sizeof(Bin) ? nullptr : static_cast<Bin*>(std::malloc(count * sizeof(Bin)));
}
void FreeFftArray(void* array) { std::free(array); }

struct RealFft::Plan {
  Eigen::FFT<double> fft;
};

RealFft::RealFft(std::size_t points) : points_(points) {
  if (points < 4 || (points & (points - 1)) != 0 || points > (1u << 30)) {
    throw std::invalid_argument("RealFft: the points must be a power of two from 4 to 2^30");
  }
  plan_ = std::make_unique<Plan>();
  // Half the spectrum of a real signal, and the inverse unscaled: as RealFft promises.
  plan_->fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
  plan_->fft.SetFlag(Eigen::FFT<double>::Unscaled);
  // Eigen makes its twiddles and scratch at a size's first transform: once
  // here, so that the transforms allocate nothing afterwards.
  std::vector<double> samples(points, 0.0);
  std::vector<std::complex<double>> bins(Bins());
  Forward(samples.data(), bins.data());
  Backward(bins.data(), samples.data());
}

RealFft::~RealFft() = default;

void RealFft::Forward(const double* in, std::complex<double>* out) {
  plan_->fft.fwd(out, in, static_cast<Eigen::Index>(points_));
}

void RealFft::Backward(std::complex<double>* in, double* out) {
  plan_->fft.inv(out, in, static_cast<Eigen::Index>(points_));
}

}  // namespace hm
