// SPDX-License-Identifier: GPL-2.0-or-later
// The contact file takes any bytes: it gives four texts that the About box can
// show, or an OutsideFileError; never anything in between.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ContactLines.hpp"
#include "display/Display.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const std::string& line : hm::ParseContactFile(text, "contact.txt")) {
      if (line.size() > hm::kContactLineWidth) std::abort();
      for (char byte : line)
        if (hm::IsTextControlCode(static_cast<std::uint8_t>(byte))) std::abort();
    }
  } catch (const hm::OutsideFileError&) {
  }
  return 0;
}
