// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings file: $XDG_CONFIG_HOME/harmonimeter/harmonimeter.conf (see
// common/ConfigFiles.hpp), or --settings FILE, or none with --no-settings.
// Lines "key = value", blank lines, and comments from "#" to the line's end;
// the keys are the long options worth keeping (pitch, a4, tuning, hold,
// volume, fullscreen, scaling, window-size), yes/no values written true or false. The command line
// wins over the file, setting by setting.

#include <CLI/CLI.hpp>

#include <string>

#include "app/Tuning.hpp"
#include "cli/CommandLine.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

inline constexpr std::string_view kSettingsFileName = "harmonimeter.conf";

// Reads the settings file the options name (or the user's, when there is one)
// into options, for every key the command line (parsed by app) did not give.
// Throws OutsideFileError ("PATH:LINE: what is wrong") for a file that cannot
// be read, an unknown key or a bad value.
void ApplySettingsFile(const CLI::App& app, Options& options);

// A setting that cannot be used, named; the command line reports it with status 2.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pitch table the options choose; defaultEqual for `listen`, whose targets
// are equal-tempered unless --pitch original is chosen. Throws SettingError.
PitchTable ChosenPitchTable(const Options& options, bool defaultEqual = false);
// The tuning the options choose (standard by default). Throws SettingError.
Tuning ChosenTuning(const Options& options);

// Checks a pitch name ("original" or "equal"), an A4 (390-500 Hz) and a
// tuning; the text of the fault, or empty.
std::string PitchFault(const std::string& pitch);
std::string A4Fault(double a4);

}  // namespace hm
