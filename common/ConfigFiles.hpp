// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the program's configuration files are looked for, after the XDG base
// directory rules: $XDG_CONFIG_HOME/harmonimeter/NAME (~/.config when it is
// unset, empty or relative), then each of $XDG_CONFIG_DIRS (/etc/xdg when unset
// or empty; relative entries are skipped).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The places for fileName, in the order they are tried.
std::vector<std::string> ConfigFileCandidates(std::string_view fileName);

// The user's own place for fileName ($XDG_CONFIG_HOME or ~/.config), where
// the program may write; none when neither is set to an absolute path.
std::optional<std::string> UserConfigFile(std::string_view fileName);

// The first candidate that exists (as any kind of file, so that a folder or a
// FIFO there is refused by name when it is read); none when no candidate does.
// A symbolic link to nothing is passed over with a one-line warning on
// standard error.
std::optional<std::string> FindConfigFile(std::string_view fileName);

// A symbolic link whose target is not there.
bool IsDanglingLink(const std::string& path);

}  // namespace hm
