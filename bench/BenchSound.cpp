// SPDX-License-Identifier: GPL-2.0-or-later
// Synthesis speed: the band-limited square at several pitches, silence, and one
// reference note (3.388 s of tone and its tail, at 48 kHz) rendered in-process.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/VirtualClock.hpp"
#include "sound/BandLimitedSteps.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/SoundEngine.hpp"
#include "sound/ToneOutput.hpp"

namespace {

// A tone of one divisor from the first tick on; frames/s are reported as items.
void BM_SquareSamples(benchmark::State& state) {
  struct Sound : hm::TickHandler {
    hm::SoundEngine* engine = nullptr;
    std::uint16_t divisor = 0;
    bool started = false;
    void OnTimeBaseTick() override {
      if (!started) engine->SoundDivisor(divisor);
      started = true;
    }
  } sound;
  hm::SoundEngine engine(hm::SoundSettings{});
  sound.engine = &engine;
  sound.divisor = static_cast<std::uint16_t>(state.range(0));
  if (sound.divisor != 0) engine.StartFastTicks(sound);
  std::vector<std::int16_t> buffer(512);
  for (auto _ : state) {
    engine.Render(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
// 0: silence; 7231: 165 Hz; 1807: 660 Hz; 150: 7954 Hz; 37: 32 kHz (the most edges).
BENCHMARK(BM_SquareSamples)->Arg(0)->Arg(7231)->Arg(1807)->Arg(150)->Arg(37);

// "o3l1e...." through the music macros, the tone output and virtual time,
// with every sample of its 3.872 s rendered (not written).
void BM_ReferenceNote(benchmark::State& state) {
  for (auto _ : state) {
    hm::VirtualClock time;
    hm::ToneOutput tone(time, time.Engine());
    hm::MusicMacro music(tone);
    tone.InitToneOutput();
    music.PlayMacro("o3l1e....");
    tone.ShutdownToneOutput();
    benchmark::DoNotOptimize(time.NowSamples());
    state.counters["samples"] = static_cast<double>(time.NowSamples());
  }
}
BENCHMARK(BM_ReferenceNote)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The synthesis alone with each instruction set's loops: a level change every
// 16.2 samples (the long render's average) at varying positions, 512 samples
// at a time; items are samples.
void BM_StepLoops(benchmark::State& state, const hm::StepLoops& loops) {
  hm::BandLimitedSteps steps(loops);
  std::vector<std::int16_t> buffer(512);
  constexpr std::uint64_t kGap = hm::kUnitsPerSample * 162 / 10 + 12345;
  std::uint64_t next = hm::kStepHalfWidth * hm::kUnitsPerSample;
  std::int32_t sign = 1;
  for (auto _ : state) {
    const std::uint64_t end = (steps.EmittedSamples() + buffer.size() + hm::kStepHalfWidth) * hm::kUnitsPerSample;
    for (; next < end; next += kGap, sign = -sign) steps.AddStep(next, sign * 12000);
    steps.Emit(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK_CAPTURE(BM_StepLoops, baseline, hm::BaselineStepLoops());
BENCHMARK_CAPTURE(BM_StepLoops, fastest, hm::FastestStepLoops());

}  // namespace
