// SPDX-License-Identifier: GPL-2.0-or-later
// A tuning takes any text: it gives 4 to 8 strings from B0 to C8 or a
// TuningError whose message holds no control byte. The strings' names,
// written out again, read back as the same notes; a tuning the tuning screen
// takes sounds within its octaves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Tuning.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hm::Tuning tuning;
  try {
    tuning = hm::ParseTuning(text);
  } catch (const hm::TuningError& error) {
    for (const char* byte = error.what(); *byte; ++byte)
      if (static_cast<unsigned char>(*byte) < 0x20 || *byte == 0x7F) std::abort();
    return 0;
  }
  if (tuning.Count() < hm::kFewestStrings || tuning.Count() > hm::kMostStrings) std::abort();
  std::string names;
  for (const hm::OpenNote& note : tuning.strings) {
    if (note.Midi() < 23 || note.Midi() > 108) std::abort();
    names += note.Name() + " ";
  }
  const hm::Tuning again = hm::ParseTuning(names);
  if (again.Count() != tuning.Count()) std::abort();
  for (int n = 1; n <= tuning.Count(); ++n)
    if (again.String(n).Midi() != tuning.String(n).Midi()) std::abort();
  if (hm::ReferenceToneFault(tuning).empty())
    for (const hm::OpenNote& note : tuning.strings)
      if (note.SoundingOctave() < 0 || note.SoundingOctave() > 6) std::abort();
  return 0;
}
