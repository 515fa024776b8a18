// SPDX-License-Identifier: GPL-2.0-or-later
// A draw statement from the command line takes any bytes: it is read as one of
// the language's statements, or refused with a UsageError. A statement read is
// written back in its plain form (keyword, numbers to 17 digits, the text as
// it was) and must read back as the very same statement.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Statements.hpp"

namespace {

// By DrawStatement::Kind, in its order.
constexpr std::string_view kKeywords[] = {"point", "circle", "macro", "color", "locate", "print", "print;", "cls"};

std::string Written(const hm::DrawStatement& statement) {
  std::string text(kKeywords[static_cast<std::size_t>(statement.kind)]);
  for (const double number : statement.numbers) {
    char digits[32];
    std::snprintf(digits, sizeof digits, " %.17g", number);  // enough digits to read back exactly
    text += digits;
  }
  if (!statement.text.empty() || statement.numbers.empty()) text += ' ' + statement.text;
  return text;
}

bool Same(const hm::DrawStatement& a, const hm::DrawStatement& b) {
  return a.kind == b.kind && a.numbers == b.numbers && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view argument(reinterpret_cast<const char*>(data), size);
  hm::DrawStatement statement;
  try {
    statement = hm::ParseDrawStatement(argument);
  } catch (const hm::UsageError&) {
    return 0;
  }
  if (statement.numbers.size() > 7) std::abort();
  if (statement.text.size() > argument.size()) std::abort();
  const std::string written = Written(statement);
  try {
    if (!Same(hm::ParseDrawStatement(written), statement)) std::abort();
  } catch (const hm::UsageError&) {
    std::abort();  // a statement read once reads again
  }
  return 0;
}
