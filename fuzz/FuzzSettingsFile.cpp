// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file takes any bytes: it gives choices or one OutsideFileError
// whose message holds no control byte. Choices it gives, written back into the
// same text by the program's own writer, read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "choices/Choices.hpp"
#include "choices/SettingsText.hpp"
#include "common/OutsideFile.hpp"

namespace {

void RequireNoControlBytes(const std::string& message) {
  for (const char byte : message)
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hm::Choices read;
  try {
    read = hm::ReadSettingsText(text, "settings.conf");
  } catch (const hm::OutsideFileError& error) {
    RequireNoControlBytes(error.what());
    return 0;
  }
  std::vector<std::pair<std::string, std::string>> changes;
  for (const hm::ChoiceEntry& entry : hm::ChoiceTable())
    if (const std::string value = entry.write(read); !value.empty()) changes.emplace_back(entry.key, value);
  const std::string written = hm::RewriteSettingsText(text, changes);
  if (hm::ReadSettingsText(written, "settings.conf") != read) std::abort();
  return 0;
}
