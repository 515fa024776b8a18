// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the listening tuner measures a heard pitch against. By default equal
// temperament at the concert pitch A4; with the original pitch table, the
// notes the tuner itself plays, an octave down (a string's target is then the
// frequency of its divisor in that table, halved: the low E's "o1e", 165.009
// Hz, gives 82.504 Hz). The strings' targets come from the tuning, however
// many strings it has; the whole scale's from the same rule for every note.

#include <string>
#include <vector>

#include "app/Tuning.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

struct ListenTarget {
  std::string name;      // scientific pitch notation: a string's as its tuning spells it ("Eb2"), a scale note with # ("F#3")
  int midiNote = 0;      // A4 = 69
  double hz = 0;         // the target frequency
  int stringIndex = -1;  // 0 (string 1) to the tuning's count less one, -1 when it is no string's open note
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
  const std::vector<ListenTarget>& Strings() const { return strings_; }
  // The tone that sounds string index's target (0: string 1) at the string's
  // own pitch, for the tone generator directly: its clock over the target,
  // to a 65536th of a period. With the original table it is the divisor of
  // the note an octave above the string, doubled (shifted on by octaves
  // beyond the table), so the tone is the target exactly.
  ToneDivisor StringDivisor(int index) const;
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
  // The original table's divisor x 65536 for a note's target (see NoteHz).
  double OriginalFixed(int midiNote) const;

  PitchTable table_;
  bool equal_;
  double a4_;
  std::vector<ListenTarget> strings_;
};

}  // namespace hm
