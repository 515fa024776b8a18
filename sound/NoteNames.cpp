// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/NoteNames.hpp"

#include "sound/PitchTable.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace hm {
namespace {

// Converts between frequencies, semitones and cents with base-2 logarithms, keeping no state.
// FindNearestNote gets its name from NoteName, which indexes this table by semitones above C.
constexpr const char* kPitchClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void RequirePositiveHz(double hz, const char* what) {
  // NaN compares false with 0, so isfinite has to catch it.
  if (!std::isfinite(hz) || hz <= 0) throw std::invalid_argument(std::string(what) + " must be a finite frequency above 0 Hz");
}

}  // namespace

NearestNote FindNearestNote(double hz, double a4Hz) {
  RequirePositiveHz(hz, "the frequency");
  RequirePositiveHz(a4Hz, "A4");
  const double semitones = 12.0 * std::log2(hz / a4Hz);  // from A4, fractional
  // At -0.5 this gives 0 where std::round would give -1, so ties go up below A4 too.
  const double nearest = std::floor(semitones + 0.5);
  NearestNote note;
  note.midiNote = kA4Midi + static_cast<int>(nearest);
  note.name = NoteName(note.midiNote);
  note.noteHz = a4Hz * std::exp2(nearest / 12.0);
  note.cents = 100.0 * (semitones - nearest);
  return note;
}

std::string NoteName(int midiNote) {
  // Floor division so that notes below C-1 get octave -2 and below.
  const long long n = midiNote;
  // Integer division truncates toward zero, so negatives are divided as positives, rounded up: -1
  // gives octave -2, pitch class 11, "B-2". The wider type lets INT_MIN be negated.
  const long long octave = (n >= 0 ? n / 12 : -((-n + 11) / 12)) - 1;
  const int pitchClass = static_cast<int>(n - (octave + 1) * 12);
  return std::string(kPitchClasses[pitchClass]) + std::to_string(octave);
}

double CentsBetween(double referenceHz, double hz) {
  RequirePositiveHz(referenceHz, "the reference frequency");
  RequirePositiveHz(hz, "the frequency");
  return 1200.0 * std::log2(hz / referenceHz);
}

std::string FormatCents(double cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", cents);
  // Tested after rounding, since -0.004 also prints as "-0.00".
  if (std::string(text) == "-0.00") return "+0.00";
  return text;
}

}  // namespace hm
