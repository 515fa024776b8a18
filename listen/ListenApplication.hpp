// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// `harmonimeter listen`: the listening tuner as an application over the
// program's services. It reads the host's sound input block by block, runs
// the pitch detector over it and shows every reading on the ListenScreen;
// between blocks it looks at the keys without waiting for them and acts on
// them as the key table says (app/ListenKeys.hpp): the strings' tones sound
// through the tone output in the background (so listening goes on
// meanwhile), and a change of a choice shows at once and goes to the
// settings through ListenSettings::choices. The run ends with Esc or Q, or
// when the input does.
//
// Program counters: the screen's (ListenScreen.cpp), 12000 for a key's
// sound, 12100 for the end.

#include <string>
#include <vector>

#include "app/ChoiceSink.hpp"
#include "listen/ListenScreen.hpp"
#include "app/ListenTargets.hpp"
#include "app/Tuning.hpp"
#include "lifecycle/Program.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

struct ListenSettings {
  Tuning tuning;
  // The targets and the tones that keys 1-8 sound: equal temperament at its
  // A4, or the original table (the tuner's own notes, an octave down).
  PitchTable pitchTable = PitchTable::Equal(kStandardA4);
  bool chromatic = false;  // the nearest note of the whole scale, not the nearest string
  ListenView view = ListenView::Both;
  bool hold = false;       // a key's tone sounds until the next key, Esc or Q
  // One line per analysis step on standard output (ListenPrintLine).
  bool print = false;
  // The tunings T and Shift+T step through (names ParseTuning takes); empty:
  // the presets of app/Tuning.hpp.
  std::vector<std::string> tunings;
  // Told of every choice a key changes (the settings file's writer); none:
  // the changes last as long as the run.
  ChoiceSink* choices = nullptr;
};

// A --print line for a reading at seconds: "0.550 110.250 A2 +3.93"; while
// nothing stable is heard, "0.550 - - -". The note is the nearest of the whole
// scale under targets; cents with a sign and two decimals.
std::string ListenPrintLine(double seconds, bool stable, double hz, const ListenTargets& targets);

// How long a string's tone sounds without hold: 4 s, in fast ticks.
inline constexpr std::uint32_t kListenToneTicks = 4 * kToneClockHz / kClocksPerTick;

// The application. Needs a host with sound input (std::logic_error without).
Application ListenApplication(ListenSettings settings);

}  // namespace hm
