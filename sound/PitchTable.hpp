// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the music macro language takes its tone divisors from: the system's own
// table (the default), or twelve-tone equal temperament at a concert pitch.
//
// The system's table holds twelve 16-bit divisors for octave 0; octave k shifts
// them right by k, truncating. It is not equal-tempered: against equal
// temperament at A4 = 440 Hz its D and G are about 20 cents sharp. The
// equal-tempered table puts "O2 A" at the concert pitch A4 and every other note
// at A4 x 2^(semitones from it / 12); its divisors carry a fraction.

#include <array>
#include <cstdint>

#include "sound/ToneDevice.hpp"

namespace hm {

// Tone divisors of octave 0, by semitone from C (66.0018 Hz) to B (123.7482 Hz).
// Not equal-tempered: taken from the table, never derived. Octave k shifts right by k.
inline constexpr std::array<std::uint16_t, 12> kPitchTable = {
    18078, 17016, 16070, 15225, 14463, 13559, 12761, 12052, 11418, 10847, 10220, 9642};

inline constexpr int kPitchOctaves = 7;    // the language's octaves 0-6
inline constexpr double kLowestA4 = 390;   // Hz, the concert pitches an equal table takes
inline constexpr double kHighestA4 = 500;
inline constexpr double kStandardA4 = 440;
inline constexpr int kA4Midi = 69;        // A4's MIDI note number

class PitchTable {
 public:
  // The system's own table.
  static PitchTable Original();
  // Equal temperament with "O2 A" at a4Hz (kLowestA4 to kHighestA4).
  static PitchTable Equal(double a4Hz);

  // The divisor of semitone (0 C to 11 B) in octave (0-6).
  ToneDivisor Divisor(int octave, int semitone) const {
    return divisors_[static_cast<std::size_t>(octave)][static_cast<std::size_t>(semitone)];
  }
  bool IsEqualTempered() const { return equal_; }
  // The concert pitch of an equal table (Hz); 0 for the original table.
  double A4() const { return a4_; }

 private:
  PitchTable() = default;

  std::array<std::array<ToneDivisor, 12>, kPitchOctaves> divisors_{};
  bool equal_ = false;
  double a4_ = 0;
};

// The frequency a divisor sounds: 1,193,180 / divisor Hz.
double DivisorHz(ToneDivisor divisor);
// The equal-tempered frequency of semitone in octave at a4Hz.
double EqualTemperedHz(int octave, int semitone, double a4Hz);

}  // namespace hm
