// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The table `harmonimeter tones` prints: for each string of a tuning, the
// tone the tuner sounds for it against equal temperament.

#include <string>

#include "app/Tuning.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

// A header line starting with "#", then one row per string, string 1 first:
// "4 D3 293.665 297.033 +19.74" (the string, its open note, the
// equal-tempered Hz at a4Hz of the pitch sounded for it, the Hz played from
// table, the difference in cents). Fields are separated by one blank.
std::string ReferenceToneTable(const Tuning& tuning, const PitchTable& table, double a4Hz);

}  // namespace hm
