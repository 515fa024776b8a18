#include <benchmark/benchmark.h>
#include "platform/Screen.hpp"
// Placeholder until the services' benchmarks land.
static void BM_ShownColour(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(hm::ShownColour(static_cast<std::uint8_t>(state.iterations() & 63)));
}
BENCHMARK(BM_ShownColour);
