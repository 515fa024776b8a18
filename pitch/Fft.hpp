// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pitch layer's one FFT: real transforms of a fixed number of points.
//
// The implementation is chosen by the library a build links: natively
// hm_pitch_fftw (pitch/fftw/, over FFTW3), for the page hm_pitch_eigen
// (pitch/eigen/, over Eigen's header-only FFT). Both define the members of
// RealFft below; nothing else in the pitch layer knows which one it runs on.
//
// The arrays handed to a transform come from AllocateFftReals and
// AllocateFftBins: the implementation's own allocator, aligned as its fastest
// transforms want.

#include <complex>
#include <cstddef>
#include <memory>

namespace hm {

// count doubles (or complex doubles) for the transforms; nullptr when memory
// runs out. Freed with FreeFftArray (nullptr is allowed).
double* AllocateFftReals(std::size_t count);
std::complex<double>* AllocateFftBins(std::size_t count);
void FreeFftArray(void* array);

class RealFft {
 public:
  // points: a power of two, at least 4. Throws std::invalid_argument for
  // another count and std::runtime_error when the transform cannot be made.
  // Made once: the transforms themselves allocate nothing. Constructing and
  // destroying is safe from any thread; one object is used by one thread.
  explicit RealFft(std::size_t points);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  std::size_t Points() const { return points_; }
  std::size_t Bins() const { return points_ / 2 + 1; }

  // The spectrum of Points() real samples: Bins() values, bin k = sum over n
  // of in[n] e^(-2 pi i k n / Points()). in and out do not overlap.
  void Forward(const double* in, std::complex<double>* out);
  // The inverse, unnormalised: Points() samples of Points() times the signal
  // whose spectrum in holds (Bins() values, the imaginary parts of bins 0 and
  // Points() / 2 ignored). in may be overwritten; in and out do not overlap.
  void Backward(std::complex<double>* in, double* out);

 private:
  struct Plan;  // the implementation's state (its types stay in its .cpp)
  std::size_t points_;
  std::unique_ptr<Plan> plan_;
};

}  // namespace hm
