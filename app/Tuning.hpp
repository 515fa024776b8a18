// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Tunings: the six open strings, low to high, in scientific pitch notation
// (E2 is the low E of standard tuning, A4 the concert pitch). Each string
// sounds one octave above its open note, through the music macro language:
// E2 sounds "o1l1e....", 165 Hz from the system's pitch table.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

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
};

struct Tuning {
  std::string name;                 // a preset's name, or the notes as given
  std::array<OpenNote, 6> strings;  // string 6 (lowest) first
};

// A tuning that cannot be read; what() names the note or the preset.
class TuningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A preset (standard, drop-d, half-down, full-down, drop-c, dadgad, open-g,
// open-d, open-e, open-c) or six notes low to high separated by blanks, each
// a letter A-G, an optional # or b and an octave, sounding within the
// language's octaves 0-6 (C1 to B7). Throws TuningError.
Tuning ParseTuning(std::string_view text);

// The presets' names, for help texts.
std::string TuningPresetNames();

// The tuning screen's label of string number (1 highest, 6 lowest):
// "6. 6th String (low E)", "3. 3rd String (F#)".
std::string StringMenuLabel(int number, const OpenNote& note);
// The macro that sounds it: "o1l1e....", "o2l1f#....".
std::string StringNoteMacro(const OpenNote& note);

}  // namespace hm
