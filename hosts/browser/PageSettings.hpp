// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page's settings, from its query string (?pitch=equal&a4=442&tuning=drop-d
// &hold=1&volume=40): the choices the page's tuner takes, read through the
// choices' table (choices/Choices.hpp) with its words, and play=MACRO, the
// page's own. A name the program does not know, or a value the table
// refuses, is left out with a warning in the program's one shape
// ("the address: a4: \"501\" is outside 390 to 500 Hz"; the page writes it to
// the browser's console and on the page); the rest still apply. A bare name
// of a yes-or-no choice ("hold") is yes. A tuning the tuning screen cannot
// sound (a bass's, a ukulele's) is kept for the listener; the tuning screen
// then shows standard tuning, with tunerNotice.
//   play     a music macro string: the page plays these (one PlayMacro call each,
//            in order, as the play command does) instead of running the tuner

#include <string>
#include <string_view>
#include <vector>

#include "app/Tuner.hpp"
#include "choices/Choices.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

inline constexpr std::string_view kAddressSource = "the address";

struct PageSettings {
  Choices choices;
  int volume = 0;  // the chosen one (or the default)
  std::vector<std::string> playMacros;
};

struct ParsedPageSettings {
  PageSettings settings;
  std::vector<std::string> warnings;  // one line each, naming the setting
  // "the address: tuning: ... standard tuning instead" when the tuning is
  // one only the listener takes; empty otherwise.
  std::string tunerNotice;
};

// pairs: "name=value" pairs, one a line, already URL-decoded (a bare "name" has
// an empty value).
ParsedPageSettings ParsePageSettings(std::string_view pairs);

// What the settings choose, as the command line's options would.
PitchTable ChosenPitchTable(const PageSettings& settings);
TunerSettings ChosenTunerSettings(const PageSettings& settings);

}  // namespace hm
