// SPDX-License-Identifier: GPL-2.0-or-later
// The long render: 2000 quarter notes N1-N84 at tempo 120 (999 s of sound at
// 48 kHz), the same tune as bench/long_render_macros.sh, through the music
// macros, the tone output and the sound engine into 512-frame buffers as an
// audio callback pulls them. Its floor in the same loop: a memset of the same
// buffers, as many times.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/TickClock.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/SoundEngine.hpp"
#include "sound/ToneOutput.hpp"

namespace {

// The memset of the C library, through a pointer the compiler cannot see through.
void* (*volatile gMemset)(void*, int, std::size_t) = std::memset;

// The tune's macros, drawn by the linear congruential generator of
// bench/long_render_macros.sh: "T120L4" and 2000 notes, 50 to a macro.
std::vector<std::string> LongRenderMacros() {
  std::vector<std::string> macros;
  std::uint64_t state = 12345;
  std::string line = "T120L4";
  for (int i = 1; i <= 2000; ++i) {
    state = (state * 1103515245 + 12345) % 2147483648;
    line += 'N';
    line += std::to_string((state >> 16) % 84 + 1);
    if (i % 50 == 0) macros.push_back(std::exchange(line, ""));
  }
  return macros;
}

// A clock that renders while the program waits, a buffer at a time, and
// counts the time spent in Render and in the memset of the same buffer.
class BufferClock final : public hm::TickClock {
 public:
  static constexpr std::size_t kFrames = 512;

  hm::SoundEngine& Engine() { return engine_; }
  void HoldOffTick() override {}
  void AllowTick() override {}
  void WaitUntil(const std::function<bool()>& condition) override {
    using Clock = std::chrono::steady_clock;
    while (!condition()) {
      if (!engine_.FastTicksRunning()) throw std::logic_error("a wait with no ticks running");
      const auto start = Clock::now();
      engine_.Render(buffer_.data(), buffer_.size());
      const auto middle = Clock::now();
      gMemset(buffer_.data(), buffer_[kFrames / 2] & 1, sizeof buffer_);
      const auto end = Clock::now();
      renderTime += middle - start;
      memsetTime += end - middle;
    }
  }
  std::uint64_t Samples() const { return engine_.RenderedSamples(); }

  std::chrono::steady_clock::duration renderTime{}, memsetTime{};

 private:
  hm::SoundEngine engine_{hm::SoundSettings{}};
  std::array<std::int16_t, kFrames> buffer_{};
};

void BM_LongRenderOverMemset(benchmark::State& state) {
  const std::vector<std::string> macros = LongRenderMacros();
  std::chrono::steady_clock::duration renderTime{}, memsetTime{};
  std::uint64_t samples = 0;
  for (auto _ : state) {
    BufferClock time;
    hm::ToneOutput tone(time, time.Engine());
    hm::MusicMacro music(tone);
    tone.InitToneOutput();
    for (const std::string& macro : macros) music.PlayMacro(macro);
    tone.ShutdownToneOutput();
    renderTime += time.renderTime;
    memsetTime += time.memsetTime;
    samples += time.Samples();
  }
  const double seconds = std::chrono::duration<double>(renderTime).count();
  const double memsetSeconds = std::chrono::duration<double>(memsetTime).count();
  state.counters["samples"] = static_cast<double>(samples) / static_cast<double>(state.iterations());
  state.counters["renderSamplesPerSecond"] = seconds > 0 ? static_cast<double>(samples) / seconds : 0.0;
  state.counters["memsetSamplesPerSecond"] = memsetSeconds > 0 ? static_cast<double>(samples) / memsetSeconds : 0.0;
  state.counters["renderOverMemset"] = memsetSeconds > 0 ? seconds / memsetSeconds : 0.0;
}
BENCHMARK(BM_LongRenderOverMemset)->Unit(benchmark::kMillisecond);

}  // namespace
