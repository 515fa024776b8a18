// SPDX-License-Identifier: GPL-2.0-or-later
// The pitch detector: its CPU per second of 48 kHz input (BM_DetectorCpu's
// time column is milliseconds per second of input, so 10 ms is 1% of a core;
// x_realtime is how many times faster than the input arrives), and the
// accuracy table of its goals, one row per sound (counters: median and worst
// error in cents over the measured stretch, the first reading's delay in ms,
// steps without a reading). The accuracy rows run once; they measure the
// readings, not the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound/NoteNames.hpp"
#include "pitch/PitchDetector.hpp"
#include "tests/PitchTestSignals.hpp"

namespace {

using hm::testing::CentsOff;
using hm::testing::Waveform;

constexpr std::uint32_t kRate = 48000;

struct Discard : hm::PitchReadingSink {
  hm::PitchReading last;
  void OnPitchReading(const hm::PitchReading& reading) override { last = reading; }
};

std::vector<float> CpuSound(int which) {
  switch (which) {
    case 0: return std::vector<float>(kRate, 0.0f);
    case 1: {
      std::vector<float> noise(kRate, 0.0f);
      hm::testing::AddWhiteNoise(noise, 0.5, 3);
      return noise;
    }
    case 2: {
      std::vector<float> tone = hm::testing::SteadyTone(Waveform::kSawtooth, 110.0, kRate, 1.0, 0.25);
      hm::testing::AddWhiteNoise(tone, 0.025, 3);
      return tone;
    }
    case 3: return hm::testing::SteadyTone(Waveform::kSine, 1318.5, kRate, 1.0, 0.25);
    default: {
      hm::testing::Pluck pluck;
      pluck.hz = 82.41;
      pluck.silenceBefore = 0;
      pluck.seconds = 1.0;
      return hm::testing::PluckedString(pluck, kRate).samples;
    }
  }
}

// One second of 48 kHz input per iteration, pushed 480 samples at a time into
// a detector that has already heard it once (a steady state).
// sound: 0 silence, 1 white noise, 2 sawtooth 110 Hz + noise, 3 sine 1318.5 Hz, 4 plucked E2.
void BM_DetectorCpu(benchmark::State& state) {
  const std::vector<float> sound = CpuSound(static_cast<int>(state.range(0)));
  hm::PitchDetector detector(kRate);
  Discard sink;
  auto pushAll = [&] {
    for (std::size_t at = 0; at < sound.size(); at += 480) detector.Push(sound.data() + at, 480, sink);
  };
  pushAll();
  for (auto _ : state) {
    pushAll();
    benchmark::DoNotOptimize(sink.last.hz);
  }
  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DetectorCpu)->ArgName("sound")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

struct Errors {
  std::vector<double> cents;
  int missing = 0;
  double firstReading = -1;
};

void Report(benchmark::State& state, const Errors& errors) {
  state.counters["median_cents"] = hm::testing::Median(errors.cents);
  state.counters["worst_cents"] = errors.cents.empty() ? 0.0 : *std::max_element(errors.cents.begin(), errors.cents.end());
  state.counters["first_ms"] = 1000.0 * errors.firstReading;
  state.counters["missing_steps"] = errors.missing;
}

// A steady tone of 1 s, the errors from 250 ms on. wave: 0 sine, 1 square,
// 2 sawtooth; noise 1: white noise 20 dB below the tone.
void BM_SteadyToneAccuracy(benchmark::State& state) {
  const auto waveform = static_cast<Waveform>(state.range(0));
  const double hz = static_cast<double>(state.range(1)) / 100.0;
  for (auto _ : state) {
    std::vector<float> tone = hm::testing::SteadyTone(waveform, hz, kRate, 1.0, 0.25);
    if (state.range(2) != 0) hm::testing::AddWhiteNoise(tone, 0.025, 7);
    Errors errors;
    for (const hm::PitchReading& r : hm::testing::DetectAll(tone, kRate)) {
      if (r.stable && errors.firstReading < 0) errors.firstReading = r.seconds;
      if (r.seconds < 0.25) continue;
      if (!r.stable) ++errors.missing;
      else errors.cents.push_back(std::fabs(CentsOff(r.hz, hz)));
    }
    Report(state, errors);
  }
}
void SteadyToneRows(benchmark::internal::Benchmark* b) {
  for (int noise : {0, 1}) {
    for (int wave : {0, 1, 2}) {
      for (int centiHz : {4000, 8241, 11000, 19600, 32963, 44000, 88000, 140000}) b->Args({wave, centiHz, noise});
    }
  }
}
BENCHMARK(BM_SteadyToneAccuracy)->ArgNames({"wave", "centiHz", "noise"})->Apply(SteadyToneRows)->Iterations(1);

// A plucked string after 200 ms of silence: the first reading's delay after
// the pluck, and the errors from 150 ms after it until it has lost 40 dB.
void BM_PluckAccuracy(benchmark::State& state) {
  hm::testing::Pluck pluck;
  pluck.hz = static_cast<double>(state.range(0)) / 100.0;
  pluck.decay40dB = pluck.hz < 300 ? 3.0 : 1.5;
  pluck.seconds = pluck.silenceBefore + pluck.decay40dB + 0.2;
  for (auto _ : state) {
    const hm::testing::PluckedSound sound = hm::testing::PluckedString(pluck, kRate);
    Errors errors;
    for (const hm::PitchReading& r : hm::testing::DetectAll(sound.samples, kRate)) {
      const double since = r.seconds - pluck.silenceBefore;
      if (r.stable && errors.firstReading < 0) errors.firstReading = since;
      if (since < 0.15 || since > sound.decay40dB) continue;
      if (!r.stable) ++errors.missing;
      else errors.cents.push_back(std::fabs(CentsOff(r.hz, pluck.hz)));
    }
    Report(state, errors);
  }
}
BENCHMARK(BM_PluckAccuracy)
    ->ArgName("centiHz")
    ->Arg(4120)->Arg(8241)->Arg(11000)->Arg(14683)->Arg(19600)->Arg(24694)->Arg(32963)->Arg(65926)->Arg(131850)
    ->Iterations(1);

}  // namespace
