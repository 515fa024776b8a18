// SPDX-License-Identifier: GPL-2.0-or-later
// Display throughput: text output with scrolling, lines (horizontal runs against
// a plain memset of the same bytes, vertical, steep, clipped), circles and one
// of the application's figures.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "display/Display.hpp"
#include "platform/NullScreen.hpp"

namespace {

using hm::NullScreen;

struct Bench {
  NullScreen screen;
  std::unique_ptr<hm::Display> display = std::make_unique<hm::Display>(screen);
  Bench() { display->SetScreenMode(9); }
};

const std::string kLine(80, 'W');

// The C library's memset, called as DrawLine calls it: through a pointer the
// compiler cannot see through, so it is not replaced by inline stores.
void* (*volatile gMemset)(void*, int, std::size_t) = std::memset;

// 80-character lines on the bottom rows: each one wraps and scrolls the picture.
void BM_PrintTextScrolling(benchmark::State& state) {
  Bench bench;
  bench.display->LocateCursor(24, 1);
  for (auto _ : state) bench.display->PrintText(kLine, false);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLine.size()));
}
BENCHMARK(BM_PrintTextScrolling);

// The same lines without scrolling: glyph drawing alone.
void BM_PrintTextNoScroll(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    bench.display->LocateCursor(5, 1);
    bench.display->PrintText(kLine, false);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLine.size()));
}
BENCHMARK(BM_PrintTextNoScroll);

void LineBenchmark(benchmark::State& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int pixels) {
  Bench bench;
  std::uint8_t colour = 1;
  for (auto _ : state) {
    bench.display->DrawLine(x1, y1, x2, y2, colour);
    colour = static_cast<std::uint8_t>((colour + 1) & 15);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}
void BM_DrawLineHorizontal(benchmark::State& state) { LineBenchmark(state, 0, 100, 639, 100, 640); }
void BM_DrawLineVertical(benchmark::State& state) { LineBenchmark(state, 100, 0, 100, 349, 350); }
void BM_DrawLineSteep(benchmark::State& state) { LineBenchmark(state, 0, 0, 100, 349, 350); }
void BM_DrawLineDiagonalClipped(benchmark::State& state) { LineBenchmark(state, -100, -100, 800, 800, 350); }
BENCHMARK(BM_DrawLineHorizontal);
BENCHMARK(BM_DrawLineVertical);
BENCHMARK(BM_DrawLineSteep);
BENCHMARK(BM_DrawLineDiagonalClipped);

// A memset of the same 640 bytes as the horizontal run, for comparison.
void BM_MemsetRow(benchmark::State& state) {
  auto picture = std::make_unique<hm::Picture>();
  std::uint8_t colour = 1;
  for (auto _ : state) {
    gMemset(&picture->pixels[100 * hm::kPictureWidth], colour, hm::kPictureWidth);
    colour = static_cast<std::uint8_t>((colour + 1) & 15);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * hm::kPictureWidth);
}
BENCHMARK(BM_MemsetRow);

// Both in one loop, timed apart: the counter is how many times longer the
// horizontal DrawLine takes than the bare memset of its bytes.
void BM_HorizontalRunOverMemset(benchmark::State& state) {
  Bench bench;
  auto picture = std::make_unique<hm::Picture>();
  constexpr int kRepeats = 256;
  using Clock = std::chrono::steady_clock;
  Clock::duration lineTime{}, memsetTime{};
  std::uint8_t colour = 1;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      bench.display->DrawLine(0, 100, 639, 100, colour);
      benchmark::ClobberMemory();
    }
    const auto middle = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      gMemset(&picture->pixels[100 * hm::kPictureWidth], colour, hm::kPictureWidth);
      benchmark::ClobberMemory();
    }
    const auto end = Clock::now();
    lineTime += middle - start;
    memsetTime += end - middle;
    colour = static_cast<std::uint8_t>((colour + 1) & 15);
  }
  state.counters["lineOverMemset"] =
      memsetTime.count() > 0 ? static_cast<double>(lineTime.count()) / static_cast<double>(memsetTime.count()) : 0.0;
  state.SetItemsProcessed(state.iterations() * kRepeats * hm::kPictureWidth);
}
BENCHMARK(BM_HorizontalRunOverMemset);

// Circles of radius 4 (the position dots), 6 (the pegs) and 150.
void BM_DrawCircle(benchmark::State& state) {
  Bench bench;
  const double radius = static_cast<double>(state.range(0));
  for (auto _ : state) {
    bench.display->DrawCircle(320, 175, radius);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCircle)->Arg(4)->Arg(6)->Arg(150);

// The tuning screen's frets, one macro of thirteen moves.
void BM_DrawMacroFrets(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    bench.display->PlotPoint(50, 77);
    bench.display->DrawMacro("r68;d50;l68;d40;r68;d35;l68;d30;r68;d25;l68;d20;r68;");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawMacroFrets);

}  // namespace
