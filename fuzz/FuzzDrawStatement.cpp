// SPDX-License-Identifier: GPL-2.0-or-later
// A draw statement from the command line takes any bytes: it is read as one of
// the language's statements, or refused with a UsageError.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Statements.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view argument(reinterpret_cast<const char*>(data), size);
  try {
    const hm::DrawStatement statement = hm::ParseDrawStatement(argument);
    if (statement.numbers.size() > 7) std::abort();
    if (statement.text.size() > argument.size()) std::abort();
  } catch (const hm::UsageError&) {
  }
  return 0;
}
