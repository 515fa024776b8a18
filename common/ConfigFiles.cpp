// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/ConfigFiles.hpp"

#include "common/ProgramMessage.hpp"
#include "common/ShownText.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace hm {
namespace {

constexpr std::string_view kProgramFolder = "harmonimeter";

bool Absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The folder must not be empty, since back() needs a character; the callers make sure of it with
// Absolute or by adding "/.config". A folder that ends in a slash gets no second one.
std::string Join(std::string_view folder, std::string_view fileName) {
  std::string path(folder);
  if (path.back() != '/') path += '/';
  path += kProgramFolder;
  path += '/';
  path += fileName;
  return path;
}

}  // namespace

std::optional<std::string> UserConfigFile(std::string_view fileName) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The pointer is tested first because a string_view cannot be made from null.
  if (configHome && Absolute(configHome)) return Join(configHome, fileName);
  if (home && Absolute(home)) return Join(std::string(home) + "/.config", fileName);
  return std::nullopt;
}

std::vector<std::string> ConfigFileCandidates(std::string_view fileName) {
  std::vector<std::string> candidates;
  if (const auto own = UserConfigFile(fileName)) candidates.push_back(*own);
  const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
  std::istringstream dirs(configDirs && *configDirs ? configDirs : "/etc/xdg");
  // An empty entry, as between two colons, is not absolute and is skipped like a relative one.
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (Absolute(dir)) candidates.push_back(Join(dir, fileName));
  return candidates;
}

bool IsDanglingLink(const std::string& path) {
  struct stat status {};
  // errno is still the one stat left. Only ENOENT counts, so a link that fails for another reason,
  // such as a loop, is not called dangling.
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0 &&
         errno == ENOENT;
}

std::optional<std::string> FindConfigFile(std::string_view fileName) {
  for (const std::string& candidate : ConfigFileCandidates(fileName)) {
    struct stat status {};
    // lstat also succeeds for a link to nothing, which stat would report as missing, so the
    // warning below can be given.
    if (::lstat(candidate.c_str(), &status) != 0) continue;
    if (IsDanglingLink(candidate)) {
      std::cerr << ProgramMessage(ShownName(candidate) + ": a symbolic link to nothing; not read") << "\n";
      continue;
    }
    return candidate;
  }
  return std::nullopt;
}

}  // namespace hm
