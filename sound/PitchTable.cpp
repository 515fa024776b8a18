// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/PitchTable.hpp"

#include <cmath>

namespace hm {
namespace {

constexpr int kA4Octave = 2;    // "O2 A" is A4
constexpr int kASemitone = 9;

}  // namespace

PitchTable PitchTable::Original() {
  PitchTable table;
  for (int octave = 0; octave < kPitchOctaves; ++octave)
    for (int semitone = 0; semitone < 12; ++semitone)
      table.divisors_[static_cast<std::size_t>(octave)][static_cast<std::size_t>(semitone)] =
          ToneDivisor{static_cast<std::uint16_t>(kPitchTable[static_cast<std::size_t>(semitone)] >> octave)};
  return table;
}

PitchTable PitchTable::Equal(double a4Hz) {
  PitchTable table;
  table.equal_ = true;
  table.a4_ = a4Hz;
  for (int octave = 0; octave < kPitchOctaves; ++octave) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      // The divisor in 65536ths of a period, to the nearest: at most 1/131072 of
      // a period off, a few millionths of a cent at the lowest divisor (151).
      const double fixed = std::round(kToneClockHz * 65536.0 / EqualTemperedHz(octave, semitone, a4Hz));
      const auto value = static_cast<std::uint32_t>(fixed);
      table.divisors_[static_cast<std::size_t>(octave)][static_cast<std::size_t>(semitone)] =
          ToneDivisor{static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF)};
    }
  }
  return table;
}

double DivisorHz(ToneDivisor divisor) { return kToneClockHz * 65536.0 / divisor.Fixed(); }

double EqualTemperedHz(int octave, int semitone, double a4Hz) {
  const int fromA4 = (octave - kA4Octave) * 12 + (semitone - kASemitone);
  return a4Hz * std::exp2(fromA4 / 12.0);
}

}  // namespace hm
