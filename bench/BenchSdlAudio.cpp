// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL host's audio time base, on SDL's dummy audio driver (it consumes the
// stream at the device's pace, like a sound card): how long from a note's
// EnqueueNote (what a key on the tuning screen does) to its first sample, that
// is, to the start of the callback that renders it plus the sample's place in
// the buffer at the device's rate. A device adds its own output latency on
// top, the same for every program.
//
// The tuner plays its notes from silence, so each iteration starts once the
// stream is idle (parked); the counters give the median and the 90th
// percentile of all iterations.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hosts/sdl/SdlAudioClock.hpp"
#include "sound/ToneOutput.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The time of the first sample that is not silence, once armed.
class FirstSound final : public hm::AudioBufferObserver {
 public:
  explicit FirstSound(std::uint32_t rate) : rate_(rate) {}

  void Arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
    heard_.reset();
  }

  void OnBuffer(const std::int16_t* samples, std::size_t frames, Clock::time_point started) override {
    std::lock_guard lock(mutex_);
    if (!armed_) return;
    for (std::size_t i = 0; i < frames; ++i) {
      if (samples[i] == 0) continue;
      heard_ = started + std::chrono::nanoseconds(i * 1'000'000'000ull / rate_);
      armed_ = false;
      heardChanged_.notify_all();
      return;
    }
  }

  // The time heard, waiting at most a second for it.
  std::optional<Clock::time_point> Wait() {
    std::unique_lock lock(mutex_);
    heardChanged_.wait_for(lock, std::chrono::seconds(1), [this] { return heard_.has_value(); });
    return heard_;
  }

 private:
  std::uint32_t rate_;
  std::mutex mutex_;
  std::condition_variable heardChanged_;
  bool armed_ = false;
  std::optional<Clock::time_point> heard_;
};

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_SdlKeyToFirstSample(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto timeBase = hm::OpenSdlAudio(hm::AudioOptions{});
  if (!timeBase->HasAudioDevice()) {
    state.SkipWithError("no audio device, not even SDL's dummy driver");
    return;
  }
  FirstSound firstSound(timeBase->SampleRate());
  timeBase->SetBufferObserver(&firstSound);
  hm::ToneOutput toneOutput(*timeBase, timeBase->Engine());
  toneOutput.InitToneOutput();
  std::vector<double> latencies;
  int iteration = 0;
  for (auto _ : state) {
    // Long enough for the last note to fade and the stream to park, and a
    // different phase against the device's pace each time.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + iteration++ * 7 % 11));
    firstSound.Arm();
    const Clock::time_point key = Clock::now();
    toneOutput.EnqueueNote(1807, 8, 0);
    const std::optional<Clock::time_point> heard = firstSound.Wait();
    if (!heard) {
      state.SkipWithError("the note was never heard");
      break;
    }
    const double seconds = std::chrono::duration<double>(*heard - key).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000.0);
    toneOutput.ShutdownToneOutput();
  }
  timeBase->SetBufferObserver(nullptr);
  if (latencies.empty()) return;
  state.counters["bufferFrames"] = timeBase->BufferFrames();
  state.counters["median_ms"] = Percentile(latencies, 0.5);
  state.counters["p90_ms"] = Percentile(latencies, 0.9);
}
BENCHMARK(BM_SdlKeyToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
