// The SDL host's audio time base, on SDL's dummy audio driver (it consumes the
// stream at the device's pace, like a sound card): how long from a note's
// EnqueueNote to the audio callback that renders the note's first tick.
// Heard, the note starts at most one device buffer (512 frames, 10.7 ms at
// 48 kHz) after that callback.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "hosts/sdl/SdlAudioClock.hpp"
#include "sound/ToneOutput.hpp"

namespace {

void BM_SdlEnqueueToFirstTickRendered(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto timeBase = hm::OpenSdlAudio(hm::AudioOptions{});
  if (!timeBase->HasAudioDevice()) {
    state.SkipWithError("no audio device, not even SDL's dummy driver");
    return;
  }
  hm::ToneOutput toneOutput(*timeBase, timeBase->Engine());
  toneOutput.InitToneOutput();
  for (auto _ : state) {
    const std::uint64_t ticksBefore = timeBase->TickCount();
    const auto start = std::chrono::steady_clock::now();
    toneOutput.EnqueueNote(1807, 8, 0);
    timeBase->WaitUntil([&] { return timeBase->TickCount() > ticksBefore; });
    const auto rendered = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(rendered - start).count());
    toneOutput.ShutdownToneOutput();  // the short note plays out before the next one
  }
  state.counters["bufferFrames"] = 512;
}
BENCHMARK(BM_SdlEnqueueToFirstTickRendered)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
