// SPDX-License-Identifier: GPL-2.0-or-later
// The native cost of the pitch layer's FFT, built once per implementation:
// hm_bench_fft_fftw and hm_bench_fft_eigen (the page's) run the same rows.
// BM_RealFftRoundTrip: one forward and one inverse transform at the sizes the
// detector uses at 48 kHz (4096 points coarse, 8192 fine); BM_DetectorOnFft:
// the detector's CPU per second of 48 kHz input (a sawtooth of 110 Hz with
// noise, in the steady state; 10 ms is 1% of a core).
#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "pitch/Fft.hpp"
#include "pitch/PitchDetector.hpp"
#include "tests/PitchTestSignals.hpp"

namespace {

void BM_RealFftRoundTrip(benchmark::State& state) {
  const auto points = static_cast<std::size_t>(state.range(0));
  hm::RealFft fft(points);
  double* samples = hm::AllocateFftReals(points);
  std::complex<double>* bins = hm::AllocateFftBins(fft.Bins());
  for (std::size_t n = 0; n < points; ++n) samples[n] = static_cast<double>(n % 97) / 97.0 - 0.5;
  for (auto _ : state) {
    fft.Forward(samples, bins);
    fft.Backward(bins, samples);
    for (std::size_t n = 0; n < points; ++n) samples[n] /= static_cast<double>(points);
    benchmark::DoNotOptimize(samples[1]);
  }
  hm::FreeFftArray(samples);
  hm::FreeFftArray(bins);
  state.SetLabel(HM_FFT_NAME);
}
BENCHMARK(BM_RealFftRoundTrip)->Arg(4096)->Arg(8192)->Unit(benchmark::kMicrosecond);

void BM_DetectorOnFft(benchmark::State& state) {
  constexpr std::uint32_t kRate = 48000;
  std::vector<float> sound = hm::testing::SteadyTone(hm::testing::Waveform::kSawtooth, 110.0, kRate, 1.0, 0.25);
  hm::testing::AddWhiteNoise(sound, 0.025, 3);
  struct Discard : hm::PitchReadingSink {
    double hz = 0;
    void OnPitchReading(const hm::PitchReading& reading) override { hz = reading.hz; }
  } sink;
  hm::PitchDetector detector(kRate);
  auto pushAll = [&] {
    for (std::size_t at = 0; at < sound.size(); at += 480) detector.Push(sound.data() + at, 480, sink);
  };
  pushAll();
  for (auto _ : state) {
    pushAll();
    benchmark::DoNotOptimize(sink.hz);
  }
  state.SetLabel(HM_FFT_NAME);
  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DetectorOnFft)->Unit(benchmark::kMillisecond);

}  // namespace
