// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one place where the choices become applications: the pitch table, the
// tuning, the tuner, the listener's settings, the play command and the tones
// table, each with its application's defaults (ChoiceEntry).

#include <string>
#include <vector>

#include "app/ChoiceSink.hpp"
#include "app/Commands.hpp"
#include "app/ContactLines.hpp"
#include "listen/ListenApplication.hpp"
#include "app/Tuner.hpp"
#include "choices/Choices.hpp"
#include "lifecycle/Program.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

enum class ChoiceApplication { Tuner, Listen, Tones, Play };

// The pitch table: equal temperament at A4 when pitch says so or an A4 is
// given, the program's own table when pitch says so; unset, the
// application's default (the listener's is equal temperament).
PitchTable BuildPitchTable(const Choices& choices, ChoiceApplication application);
// A4, or 440 Hz.
double ChosenA4(const Choices& choices);
// The volume, or the default.
int ChosenVolume(const Choices& choices);
// The tuning (already checked when it was read), or standard tuning.
Tuning ChosenTuning(const Choices& choices);

// The tuning screen's settings. A tuning it cannot sound (ReferenceToneFault)
// is refused when the command line gave it (OutsideFileError naming
// tuningSource); from saved settings it gives standard tuning, and notice
// holds the one line that says so.
TunerSettings BuildTunerSettings(const Choices& choices, bool tuningFromCommandLine, std::string& notice);
Application BuildTuner(const Choices& choices, ContactLines contactLines, bool tuningFromCommandLine,
                       std::string& notice);

// The listener's settings (the rest of ListenSettings is the front end's:
// --print, the sink for changed choices).
ListenSettings BuildListenSettings(const Choices& choices, ChoiceSink* sink);

PlayCommand BuildPlayCommand(const Choices& choices, std::vector<std::string> macros, bool entries);

// What `tones` prints for these choices.
std::string BuildToneTable(const Choices& choices);

}  // namespace hm
