// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The table `harmonimeter tones` prints: for each string of a tuning, the
// tone the tuner sounds for it against equal temperament.

#include <string>

#include "app/Tuning.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

// Header lines starting with "#", then one row per string, string 1 first:
// "4 D3 293.665 297.033 +19.74" (the string, its open note, the
// equal-tempered Hz at a4Hz of the pitch sounded for it, the Hz played from
// table, the difference in cents). Fields are separated by one blank.
// For a tuning the tuning screen cannot sound (ReferenceToneFault), a second
// header line says so and the rows give the listener's targets, at the
// strings' own pitch, with the tone set straight to each.
std::string ReferenceToneTable(const Tuning& tuning, const PitchTable& table, double a4Hz);

// The divisor, with its fraction, that sounds hz (18.2 Hz and up).
ToneDivisor ToneDivisorOfHz(double hz);

}  // namespace hm
