// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes through the number syntax: never a crash, a finite value, the same
// value from both entry points, and the number depends only on what it consumed.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/ParseNumber.hpp"

namespace {

bool SameValue(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const long double value = hm::ParseNumber(text);
  std::size_t consumed = 0;
  const long double prefixValue = hm::ParseNumberPrefix(text, consumed);
  if (!std::isfinite(value) || !SameValue(value, prefixValue) || consumed > size) __builtin_trap();
  // Cutting the text after the consumed bytes changes nothing.
  if (!SameValue(hm::ParseNumber(text.substr(0, consumed)), value)) __builtin_trap();
  // Leading blanks are skipped.
  const std::string indented = " \t\n" + std::string(text);
  std::size_t indentedConsumed = 0;
  if (!SameValue(hm::ParseNumberPrefix(indented, indentedConsumed), value)) __builtin_trap();
  if (indentedConsumed != consumed + 3) __builtin_trap();
  return 0;
}
