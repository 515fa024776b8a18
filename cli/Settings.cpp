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
namespace {

// A symbolic link whose target is not there.
bool DanglingLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0;
}

// The first default place that holds something other than a link to nothing.
std::optional<std::string> DefaultSettingsFile() {
  for (const std::string& candidate : ConfigFileCandidates(kSettingsFileName)) {
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) != 0) continue;
    if (DanglingLink(candidate)) {
      std::cerr << ProgramMessage(ShownName(candidate) + ": a symbolic link to nothing; no settings read from it")
                << "\n";
      continue;
    }
    return candidate;
  }
  return std::nullopt;
}

}  // namespace

Choices ReadSettingsFile(const Options& options, std::optional<std::string>& read) {
  read.reset();
  if (options.noSettings) return {};
  std::optional<std::string> path = options.settingsFile;
  if (path && DanglingLink(*path)) throw OutsideFileError(*path, std::nullopt, "is a symbolic link to nothing");
  if (!path) path = DefaultSettingsFile();
  if (!path) return {};
  read = path;
  return ReadSettingsText(ReadOutsideText(*path), *path);
}

std::optional<std::string> SettingsWritePath(const Options& options) {
  if (options.noSettings) return std::nullopt;
  if (options.settingsFile) return options.settingsFile;
  return UserConfigFile(kSettingsFileName);
}

}  // namespace hm
