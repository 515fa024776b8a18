// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The 12-tone equal scale: the note nearest a frequency, its name in
// scientific pitch notation (A4 is MIDI note 69, C4 is middle C, sharps as
// `#`: `A2`, `F#3`, `C-1`) and how many cents the frequency is off it. Pure
// functions, used by the listening screen and the `--print` output alike.

#include <string>

namespace hm {

inline constexpr double kStandardA4Hz = 440.0;

struct NearestNote {
  int midiNote = 0;    // MIDI numbering: A4 = 69, one step a semitone (may be < 0 or > 127)
  std::string name;    // e.g. "F#3"; short enough for the small-string buffer, so no allocation
  double noteHz = 0;   // the note's own frequency at the given A4
  double cents = 0;    // hz against noteHz in cents, -50 <= cents < +50
};

// The note of the 12-tone equal scale nearest hz, with A4 at a4Hz. A frequency
// exactly halfway between two notes goes to the upper one (-50 cents). Both
// arguments in Hz, finite and > 0, else std::invalid_argument.
NearestNote FindNearestNote(double hz, double a4Hz = kStandardA4Hz);

// The name of a MIDI note number in scientific pitch notation: 69 "A4",
// 40 "E2", 54 "F#3", 0 "C-1". Any int.
std::string NoteName(int midiNote);

// Cents from referenceHz up to hz (1200 an octave); both finite and > 0, else
// std::invalid_argument.
double CentsBetween(double referenceHz, double hz);

// Cents as the readouts show them: a sign and two decimals, "+3.91", "-0.50",
// "+0.00" (a value that rounds to zero is shown with "+").
std::string FormatCents(double cents);

}  // namespace hm
