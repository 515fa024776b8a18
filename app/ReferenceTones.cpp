// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReferenceTones.hpp"

#include <cmath>
#include <cstdio>

namespace hm {

std::string ReferenceToneTable(const Tuning& tuning, const PitchTable& table, double a4Hz) {
  char line[160];
  std::snprintf(line, sizeof line, "# string open equal_hz played_hz cents (pitch %s, A4 %.3f Hz, tuning %s)\n",
                table.IsEqualTempered() ? "equal" : "original", table.IsEqualTempered() ? table.A4() : a4Hz,
                tuning.name.c_str());
  std::string text = line;
  for (int number = 1; number <= 6; ++number) {
    const OpenNote& note = tuning.strings[static_cast<std::size_t>(6 - number)];
    const int octave = note.SoundingOctave();
    const double equal = EqualTemperedHz(octave, note.semitone, table.IsEqualTempered() ? table.A4() : a4Hz);
    const double played = DivisorHz(table.Divisor(octave, note.semitone));
    const double cents = 1200.0 * std::log2(played / equal);
    std::snprintf(line, sizeof line, "%d %s %.3f %.3f %+.2f\n", number, note.Name().c_str(), equal, played, cents);
    text += line;
  }
  return text;
}

}  // namespace hm
