// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address takes any bytes: the choices it keeps are ones the
// table takes and the page's tuner can sound, and its warnings hold no
// control byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Tuning.hpp"
#include "hosts/browser/PageSettings.hpp"
#include "sound/PitchTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string pairs(reinterpret_cast<const char*>(data), size);
  const hm::ParsedPageSettings parsed = hm::ParsePageSettings(pairs);
  for (const std::string& warning : parsed.warnings)
    for (const char byte : warning)
      if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) std::abort();
  const hm::Choices& choices = parsed.settings.choices;
  if (choices.a4 && !(*choices.a4 >= hm::kLowestA4 && *choices.a4 <= hm::kHighestA4)) std::abort();
  if (choices.a4 && choices.pitch == hm::PitchChoice::Original) std::abort();
  if (parsed.settings.volume < 0 || parsed.settings.volume > 100) std::abort();
  const hm::TunerSettings tuner = hm::ChosenTunerSettings(parsed.settings);  // throws nothing
  if (!hm::ReferenceToneFault(tuner.tuning).empty()) std::abort();
  hm::ChosenPitchTable(parsed.settings);
  return 0;
}
