// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page's settings, from its query string (?pitch=equal&a4=442&tuning=drop-d
// &hold=1&volume=40): the settings file's keys that make sense in a page, with
// the values the command line takes for them. A name the program does not know,
// or a value it cannot take, is left out with a warning (the page writes it to
// the browser's console); the rest still apply.
//   pitch    original | equal (an a4 alone chooses equal, as on the command line)
//   a4       the concert pitch of equal temperament, 390-500 Hz
//   tuning   a preset (standard, drop-d, ...) or six notes low to high
//   hold     a string's note sounds until the next key: true | false | 1 | 0
//            (a bare "hold" is true)
//   volume   0-100
//   play     a music macro string: the page plays these (one PlayMacro call each,
//            in order, as the play command does) instead of running the tuner

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Tuner.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

struct PageSettings {
  std::optional<std::string> pitch;
  std::optional<double> a4;
  std::string tuning = "standard";
  bool hold = false;
  int volume = 25;
  std::vector<std::string> playMacros;
};

struct ParsedPageSettings {
  PageSettings settings;
  std::vector<std::string> warnings;  // one line each, naming the setting
};

// pairs: "name=value" pairs, one a line, already URL-decoded (a bare "name" has
// an empty value).
ParsedPageSettings ParsePageSettings(std::string_view pairs);

// What the settings choose, as the command line's options would.
PitchTable ChosenPitchTable(const PageSettings& settings);
TunerSettings ChosenTunerSettings(const PageSettings& settings);

}  // namespace hm
