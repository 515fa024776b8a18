// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// `harmonimeter listen`: the listening tuner as an application over the
// program's services. It reads the host's sound input block by block, runs
// the pitch detector over it and shows every reading on the ListenScreen;
// between blocks it looks at the keys without waiting for them: 1-6 sound
// that string's target through the tone output in the background (so
// listening goes on meanwhile), Esc or Q ends the program. The run also ends
// when the input does.
//
// Program counters: the screen's (ListenScreen.cpp), 12000 for a key's
// sound, 12100 for the end.

#include <string>

#include "listen/ListenTargets.hpp"
#include "app/Tuning.hpp"
#include "lifecycle/Program.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

struct ListenSettings {
  Tuning tuning;
  // The targets and the tones that keys 1-6 sound: equal temperament at its
  // A4, or the original table (the tuner's own notes, an octave down).
  PitchTable pitchTable = PitchTable::Equal(kStandardA4);
  bool chromatic = false;  // the nearest note of the whole scale, not the nearest string
  // One line per analysis step on standard output (ListenPrintLine).
  bool print = false;
};

// A --print line for a reading at seconds: "0.550 110.250 A2 +3.93"; while
// nothing stable is heard, "0.550 - - -". The note is the nearest of the whole
// scale under targets; cents with a sign and two decimals.
std::string ListenPrintLine(double seconds, bool stable, double hz, const ListenTargets& targets);

// The application. Needs a host with sound input (std::logic_error without).
Application ListenApplication(ListenSettings settings);

}  // namespace hm
