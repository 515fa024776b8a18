// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReferenceTones.hpp"

#include <cmath>
#include <cstdio>

#include "app/ListenTargets.hpp"
#include "sound/NoteNames.hpp"

namespace hm {
namespace {

// The frequency a tone set straight to hz sounds: its divisor in 65536ths of
// a period, to the nearest, as an equal-tempered table rounds its own.
double SoundedHz(double hz) { return DivisorHz(ToneDivisorOfHz(hz)); }

}  // namespace

ToneDivisor ToneDivisorOfHz(double hz) {
  // Holds the divisor as 16.16 fixed point, split below into its halves: 2711.5 becomes 177700864,
  // giving whole 2711 and fraction 32768. The result must fit 32 bits, so hz has to stay above the
  // clock divided by 65536.
  const auto fixed = static_cast<std::uint32_t>(std::round(kToneClockHz * 65536.0 / hz));
  return ToneDivisor{static_cast<std::uint16_t>(fixed >> 16), static_cast<std::uint16_t>(fixed & 0xFFFF)};
}

std::string ReferenceToneTable(const Tuning& tuning, const PitchTable& table, double a4Hz) {
  // An equal-tempered table brings its own A4, and a4Hz is then ignored.
  const double a4 = table.IsEqualTempered() ? table.A4() : a4Hz;
  const bool listenerRows = !ReferenceToneFault(tuning).empty();
  char line[200];
  std::snprintf(line, sizeof line, "# string open equal_hz played_hz cents (pitch %s, A4 %.3f Hz, tuning %s)\n",
                table.IsEqualTempered() ? "equal" : "original", a4, tuning.name.c_str());
  std::string text = line;
  if (listenerRows) {
    text += "# " + tuning.name + " " + ReferenceToneFault(tuning) + ", so the rows are the listener's targets, at the strings' own pitch, and the tones its keys sound\n";
  }
  const ListenTargets targets(tuning, table);
  for (int number = 1; number <= tuning.Count(); ++number) {
    const OpenNote& note = tuning.String(number);
    double equal = 0, played = 0;
    if (listenerRows) {
      // Counts semitones from A4: the low E, MIDI note 40, lies 29 below it, which at 440 Hz gives
      // about 82.407 Hz.
      equal = a4 * std::exp2((note.Midi() - kA4Midi) / 12.0);
      // The target is rounded to a divisor the tone generator can be set to, so the cents include
      // that rounding.
      played = SoundedHz(targets.NoteHz(note.Midi()));
    } else {
      // Both frequencies use the sounding octave, not the string's written one; mixing the two
      // would put whole octaves into the cents.
      const int octave = note.SoundingOctave();
      equal = EqualTemperedHz(octave, note.semitone, a4);
      played = DivisorHz(table.Divisor(octave, note.semitone));
    }
    const double cents = 1200.0 * std::log2(played / equal);
    std::snprintf(line, sizeof line, "%d %s %.3f %.3f %s\n", number, note.Name().c_str(), equal, played,
                  FormatCents(cents).c_str());
    text += line;
  }
  return text;
}

}  // namespace hm
