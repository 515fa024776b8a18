// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/FileClashes.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "hosts/KeyScript.hpp"

namespace hm {
namespace {

// What makes two paths one file: an existing file's device and inode, or a
// missing file's folder (device and inode) and name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // a file not there yet
  // Compares all three members. An existing file leaves name empty, so a folder never equals a
  // missing file inside it, although both carry the folder's device and inode.
  bool operator==(const FileIdentity&) const = default;
};

// None for what is not compared: standard output, a device, a path whose
// folder cannot be found (refused later with its reason).
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (path.empty() || path == "-") return std::nullopt;
  struct stat status{};
  // stat follows symbolic links, so a link and its target, like two hard links to one file, give
  // the same identity.
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, {}};
  }
  // Only a path that does not exist yet goes on to be identified by its folder; after another
  // error, such as a folder that may not be searched, it is left out of the comparison.
  if (errno != ENOENT) return std::nullopt;
  std::string folder = ".", name = path;
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
    // out/a.wav gives the folder out and the name a.wav. /a.wav needs its own case, as the part
    // before its slash is empty. Without a slash the folder stays the current one.
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  if (::stat(folder.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino, name};
}

}  // namespace

std::string SameFileRefusal(const std::vector<NamedFile>& files) {
  std::vector<std::optional<FileIdentity>> identities;
  for (const NamedFile& file : files) identities.push_back(IdentityOf(file.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // An empty identities[j] needs no test of its own, since it differs from a filled
      // identities[i].
      if (!identities[i] || identities[i] != identities[j] || files[i].option == files[j].option) continue;
      return files[i].option + " " + files[i].path + " and " + files[j].option + " " + files[j].path +
             " are the same file";
    }
  }
  return {};
}

std::string StandardOutputRefusal(const std::vector<std::pair<std::string, bool>>& writers) {
  const std::pair<std::string, bool>* first = nullptr;
  for (const auto& writer : writers) {
    if (!writer.second) continue;
    if (first) return first->first + " and " + writer.first + " would both write to standard output";
    first = &writer;
  }
  return {};
}

std::string RunFileRefusal(const Options& options, const std::optional<std::string>& inputFile) {
  std::vector<NamedFile> files;
  const auto add = [&files](const char* option, const std::optional<std::string>& path) {
    if (path) files.push_back({option, *path});
  };
  add("--wav", options.wav);
  add("--snap-end", options.snapEnd);
  add("--png", options.outputPng);
  add("--input-wav", inputFile);
  add("--settings", options.settingsFile);
  add("--contact-file", options.contactFile);
  if (options.headless) {
    try {
      // ParseKeyScript finishes before the loop body first runs, so a bad script adds no snapshots
      // and the other files are still compared.
      for (const ScriptToken& token : ParseKeyScript(options.keys))
        if (token.kind == ScriptToken::Kind::Snap)
          files.push_back({"snap=" + token.name + " in --keys", options.snapDir + "/" + token.name + ".png"});
    } catch (const KeyScriptError&) {
      // told as the run starts
    }
  }
  const std::string same = SameFileRefusal(files);
  if (!same.empty()) return same;
  // An option that was not given is an empty optional, which compares unequal to "-".
  return StandardOutputRefusal({{"--wav -", options.wav == "-"},
                                {"--snap-end -", options.snapEnd == "-"},
                                {"--png -", options.outputPng == "-"}});
}

}  // namespace hm
