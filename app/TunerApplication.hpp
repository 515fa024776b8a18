// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tuner as an application over the program's services.

#include "app/Tuner.hpp"
#include "lifecycle/Program.hpp"

namespace hm {

// The tuner with these contact lines on its About screen, playing its strings
// from pitchTable.
Application TunerApplication(ContactLines contactLines, TunerSettings settings = {},
                             PitchTable pitchTable = PitchTable::Original());

}  // namespace hm
