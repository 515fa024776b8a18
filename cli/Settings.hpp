// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings file: $XDG_CONFIG_HOME/harmonimeter/harmonimeter.conf (see
// common/ConfigFiles.hpp), or --settings FILE, or none with --no-settings.
// Its grammar and keys are the choices' (choices/SettingsText.hpp); a bad
// line is refused even when the command line gives that choice too. The
// command line wins over the file, choice by choice.

#include <optional>
#include <string>

#include "choices/Choices.hpp"
#include "cli/CommandLine.hpp"

namespace hm {

inline constexpr std::string_view kSettingsFileName = "harmonimeter.conf";

// The choices of the settings file the options name (or of the user's, when
// there is one); read: its path. Throws OutsideFileError ("PATH:LINE: what is
// wrong") for a file that cannot be read or a bad line. A symbolic link to
// nothing at a default place is passed over with a one-line warning; named
// with --settings it is refused.
Choices ReadSettingsFile(const Options& options, std::optional<std::string>& read);

// Where choices changed while the program runs are kept: --settings FILE, or
// the user's file (never one under XDG_CONFIG_DIRS); none with --no-settings.
std::optional<std::string> SettingsWritePath(const Options& options);

}  // namespace hm
