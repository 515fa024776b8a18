// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Settings.hpp"

#include <sys/stat.h>

#include <iostream>

#include "choices/SettingsText.hpp"
#include "common/ConfigFiles.hpp"
#include "common/OutsideFile.hpp"
#include "common/ProgramMessage.hpp"
#include "common/ShownText.hpp"

namespace hm {

// Decides which settings file is read and where changed choices are written, with --no-settings
// ahead of --settings and that ahead of the user's own place.
Choices ReadSettingsFile(const Options& options, std::optional<std::string>& read) {
  read.reset();
  if (options.noSettings) return {};
  std::optional<std::string> path = options.settingsFile;
  if (path && IsDanglingLink(*path)) throw OutsideFileError(*path, std::nullopt, "is a symbolic link to nothing");
  if (!path) path = FindConfigFile(kSettingsFileName);
  if (!path) return {};
  // Set before the file is read, so the caller has the path even when reading or parsing throws.
  read = path;
  return ReadSettingsText(ReadOutsideText(*path), *path);
}

std::optional<std::string> SettingsWritePath(const Options& options) {
  if (options.noSettings) return std::nullopt;
  if (options.settingsFile) return options.settingsFile;
  return UserConfigFile(kSettingsFileName);
}

}  // namespace hm
