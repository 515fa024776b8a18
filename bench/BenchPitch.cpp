// SPDX-License-Identifier: GPL-2.0-or-later
// Synthesis with the equal-tempered table's fractional divisors against the
// system's whole ones, in one run: the same notes (every note of octaves 1-4
// in turn, 50 ms each), rendered at 48 kHz from both tables; the ratio of the
// two times is reported beside them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "sound/PitchTable.hpp"
#include "sound/SoundEngine.hpp"

namespace {

constexpr std::size_t kNoteFrames = 2400;  // 50 ms
constexpr std::size_t kBlock = 480;

struct Untimed : hm::TickHandler {
  void OnTimeBaseTick() override {}
};

// Seconds to render the scale from table.
double RenderScale(const hm::PitchTable& table, std::vector<std::int16_t>& buffer) {
  hm::SoundEngine engine(hm::SoundSettings{});
  const auto start = std::chrono::steady_clock::now();
  for (int octave = 1; octave <= 4; ++octave) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      engine.SoundDivisor(table.Divisor(octave, semitone));
      for (std::size_t done = 0; done < kNoteFrames; done += kBlock) engine.Render(buffer.data(), kBlock);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FractionalAgainstWholeDivisors(benchmark::State& state) {
  const hm::PitchTable original = hm::PitchTable::Original();
  const hm::PitchTable equal = hm::PitchTable::Equal(440);
  std::vector<std::int16_t> buffer(kBlock);
  double whole = 0, fractional = 0;
  for (auto _ : state) {
    whole += RenderScale(original, buffer);
    fractional += RenderScale(equal, buffer);
  }
  const double samples = static_cast<double>(state.iterations()) * 48 * kNoteFrames;
  state.counters["whole_ns_per_sample"] = whole / samples * 1e9;
  state.counters["fractional_ns_per_sample"] = fractional / samples * 1e9;
  state.counters["fractional_over_whole"] = fractional / whole;
}
BENCHMARK(BM_FractionalAgainstWholeDivisors)->Unit(benchmark::kMillisecond);

}  // namespace
