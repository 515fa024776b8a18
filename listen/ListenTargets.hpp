// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the listening tuner measures a heard pitch against. By default equal
// temperament at the concert pitch A4; with the original pitch table, the
// notes the tuner itself plays, an octave down (a string's target is then the
// frequency of its divisor in that table, halved: the low E's "o1e", 165.009
// Hz, gives 82.504 Hz). The six strings' targets come from the tuning; the
// whole scale's from the same rule for every note.

#include <array>
#include <string>

#include "app/Tuning.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

struct ListenTarget {
  std::string name;      // scientific pitch notation: a string's as its tuning spells it ("Eb2"), a scale note with # ("F#3")
  int midiNote = 0;      // A4 = 69
  double hz = 0;         // the target frequency
  int stringIndex = -1;  // 0 (string 1) to 5 (string 6), -1 when it is no string's open note
};

// A heard pitch against its nearest target.
struct HeardNote {
  ListenTarget target;
  double hz = 0;     // what was heard
  double cents = 0;  // hz against target.hz, 1200 an octave
};

class ListenTargets {
 public:
  // table: equal-tempered (at its A4) or the original one.
  ListenTargets(const Tuning& tuning, const PitchTable& table);

  // String 1 (the highest) first.
  const std::array<ListenTarget, 6>& Strings() const { return strings_; }
  bool EqualTempered() const { return equal_; }
  double A4() const { return a4_; }

  // The string whose target is nearest hz in cents (hz finite and > 0).
  HeardNote NearestString(double hz) const;
  // The nearest note of the whole scale (hz finite and > 0); its stringIndex
  // names the first string whose open note it is.
  HeardNote NearestNote(double hz) const;
  // The target frequency of any MIDI note under these targets.
  double NoteHz(int midiNote) const;

 private:
  int StringOf(int midiNote) const;

  PitchTable table_;
  bool equal_;
  double a4_;
  std::array<ListenTarget, 6> strings_;
};

}  // namespace hm
