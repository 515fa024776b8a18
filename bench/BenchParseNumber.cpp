// SPDX-License-Identifier: GPL-2.0-or-later
// The number syntax on the texts it meets: menu keys, typed lines and the long
// forms that take the slow paths (powers of ten beyond 10^18).

#include <benchmark/benchmark.h>

#include <string_view>

#include "input/ParseNumber.hpp"

namespace {

void ParseTexts(benchmark::State& state, std::string_view text) {
  for (auto _ : state) benchmark::DoNotOptimize(hm::ParseNumber(text));
}

BENCHMARK_CAPTURE(ParseTexts, MenuKey, std::string_view("2"));
BENCHMARK_CAPTURE(ParseTexts, Decimal, std::string_view("  -12.5E3"));
BENCHMARK_CAPTURE(ParseTexts, Radix, std::string_view("&H7FFF"));
BENCHMARK_CAPTURE(ParseTexts, EighteenDigits, std::string_view("123456789.012345678"));
BENCHMARK_CAPTURE(ParseTexts, LargeExponent, std::string_view(".123456789012345678E-288"));

}  // namespace
