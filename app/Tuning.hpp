// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Tunings: 4 to 8 open strings in scientific pitch notation (E2 is the low E
// of standard tuning, A4 the concert pitch), written as players write them:
// from the highest-numbered string to string 1 ("E2 A2 D3 G3 B3 E4"; the
// notes need not rise, as a banjo's drone string shows). The listener takes
// strings from B0 to C8. The tuning screen sounds six strings from C1 to B7,
// each one octave above its open note, through the music macro language: E2
// sounds "o1l1e....", 165 Hz from the system's pitch table.

#include <stdexcept>

#include "common/OutsideFile.hpp"
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// An open string's note as the tuning writes it, and the note it sounds as.
struct OpenNote {
  std::string spelling;  // letter and accidental as written: "E", "Eb", "F#"
  int octave = 0;        // scientific octave as written (E2: 2)
  // The pitch after enharmonic spelling (E# is F, B# the next octave's C, Cb
  // the octave below's B, Fb is E): semitone 0 (C) to 11 (B) and octave.
  int semitone = 0;
  int pitchOctave = 0;

  // The macro language's octave one octave above the open string (E2: 1).
  int SoundingOctave() const { return pitchOctave - 1; }
  // "D3", "Eb2".
  std::string Name() const { return spelling + std::to_string(octave); }
  // The MIDI note number (A4 is 69, B0 23, C8 108).
  int Midi() const { return (pitchOctave + 1) * 12 + semitone; }
};

inline constexpr int kFewestStrings = 4, kMostStrings = 8;
inline constexpr int kReferenceStrings = 6;  // the tuning screen's

struct Tuning {
  std::string name;               // a preset's name, or the notes as given
  std::vector<OpenNote> strings;  // as written: the highest-numbered string first

  int Count() const { return static_cast<int>(strings.size()); }
  // String number n, 1 (written last) to Count() (written first).
  const OpenNote& String(int n) const { return strings[strings.size() - static_cast<std::size_t>(n)]; }
};

// A tuning that cannot be read (the edges' one error); what() names the note
// or the count.
using TuningError = OutsideError;

// A preset (standard, drop-d, ..., bass-4, ukulele, violin, banjo-open-g; its
// name in any case) or 4 to 8 notes separated by blanks, each a letter A-G,
// an optional # or b and an octave, from B0 to C8. Throws TuningError.
Tuning ParseTuning(std::string_view text);

// Why the tuning screen cannot sound tuning, to follow its name ("has 4
// strings; the tuning screen sounds six"), or empty when it can.
std::string ReferenceToneFault(const Tuning& tuning);

// The presets' names, for help texts.
std::string TuningPresetNames();
// How a tuning is written, for help texts and messages.
inline constexpr const char* kTuningOrder =
    "4 to 8 notes from the highest-numbered string to string 1, such as \"D2 A2 D3 G3 B3 E4\"";

// The tuning screen's label of string number (1 highest, 6 lowest):
// "6. 6th String (low E)", "3. 3rd String (F#)".
std::string StringMenuLabel(int number, const OpenNote& note);
// The macro that sounds it: "o1l1e....", "o2l1f#....".
std::string StringNoteMacro(const OpenNote& note);

}  // namespace hm
