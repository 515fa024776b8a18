// SPDX-License-Identifier: GPL-2.0-or-later
// RealFft over FFTW3, double precision: the native build's FFT.
#include <fftw3.h>

#include <mutex>
#include <stdexcept>

#include "pitch/Fft.hpp"

namespace hm {
namespace {

// FFTW's planner is not thread-safe (executing a plan is): every plan is made
// and destroyed under this lock.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

double* AllocateFftReals(std::size_t count) { return fftw_alloc_real(count); }
std::complex<double>* AllocateFftBins(std::size_t count) {
  return reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(count));
}
void FreeFftArray(void* array) { fftw_free(array); }

// Plans made on arrays from fftw_alloc_* and executed on the caller's, which
// come from there too: FFTW's new-array execution wants the same alignment.
struct RealFft::Plan {
  fftw_plan forward = nullptr;
  fftw_plan backward = nullptr;

  ~Plan() {
    std::lock_guard<std::mutex> guard(PlannerLock());
    if (forward) fftw_destroy_plan(forward);
    if (backward) fftw_destroy_plan(backward);
  }
};

RealFft::RealFft(std::size_t points) : points_(points) {
  if (points < 4 || (points & (points - 1)) != 0 || points > (1u << 30)) {
    throw std::invalid_argument("RealFft: the points must be a power of two from 4 to 2^30");
  }
  plan_ = std::make_unique<Plan>();
  double* samples = AllocateFftReals(points);
  std::complex<double>* bins = AllocateFftBins(Bins());
  if (samples && bins) {
    std::lock_guard<std::mutex> guard(PlannerLock());
    const int n = static_cast<int>(points);
    auto* spectrum = reinterpret_cast<fftw_complex*>(bins);
    plan_->forward = fftw_plan_dft_r2c_1d(n, samples, spectrum, FFTW_ESTIMATE);
    plan_->backward = fftw_plan_dft_c2r_1d(n, spectrum, samples, FFTW_ESTIMATE);
  }
  FreeFftArray(samples);
  FreeFftArray(bins);
  if (!plan_->forward || !plan_->backward) throw std::runtime_error("RealFft: the FFT could not be planned");
}

RealFft::~RealFft() = default;

void RealFft::Forward(const double* in, std::complex<double>* out) {
  // An out-of-place real forward transform leaves its input as it was.
  fftw_execute_dft_r2c(plan_->forward, const_cast<double*>(in), reinterpret_cast<fftw_complex*>(out));
}

void RealFft::Backward(std::complex<double>* in, double* out) {
  fftw_execute_dft_c2r(plan_->backward, reinterpret_cast<fftw_complex*>(in), out);
}

}  // namespace hm
