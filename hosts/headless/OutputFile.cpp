// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/OutputFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace hm {
namespace {

// Names tried for a named temporary before giving up: others' leftovers are skipped.
constexpr int kTemporaryAttempts = 100;
constexpr const char* kTemporaryEnd = ".part";

[[noreturn]] void CannotCreate(const std::string& path, int reason) {
  throw std::runtime_error("cannot create " + path + ": " + std::strerror(reason));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Whether the effective user may open an existing file to write, as cp and the
// shell's ">" would (root may); else the system's reason.
int WriteRefusal(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The program's temporary names: ".NAME.PID-N.part"; the pid, or 0 for another name.
long TemporaryOwner(const std::string& name) {
  const std::size_t end = name.size() - std::strlen(kTemporaryEnd);
  if (name.size() < 8 || name[0] != '.' || name.compare(end, std::string::npos, kTemporaryEnd) != 0) return 0;
  const std::size_t dash = name.rfind('-', end), dot = name.rfind('.', dash);
  if (dash == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 >= dash) return 0;
  for (std::size_t i = dot + 1; i < end; ++i)
    if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
  return std::strtol(name.c_str() + dot + 1, nullptr, 10);
}

// Removes the temporaries that runs ended by SIGKILL or a power cut left in
// folder: a temporary is locked while it is written, and one whose lock can be
// taken, of a process that is gone, is nobody's.
void RemoveLeftovers(const std::string& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    const long owner = TemporaryOwner(name);
    if (owner <= 0 || owner == ::getpid() || ::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    const int file = ::openat(::dirfd(entries), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) continue;
    struct stat status{};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(::dirfd(entries), name.c_str(), 0);
    ::close(file);
  }
  ::closedir(entries);
}

}  // namespace

OutputFile::OutputFile(std::string path, Temporary temporary) : path_(std::move(path)), target_(path_) {
  if (path_ == "-") {
    kind_ = Kind::Standard;
    descriptor_ = STDOUT_FILENO;
    return;
  }
  struct stat status{};
  const bool exists = ::stat(path_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or FIFO is the reader's own; a folder fails here with its reason.
    kind_ = Kind::InPlace;
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) CannotCreate(path_, errno);
    return;
  }
  replacesFile_ = exists;
  if (exists) {
    if (const int refusal = WriteRefusal(path_)) CannotCreate(path_, refusal);
    // Through a link, the file it leads to is replaced, not the link.
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path_, error);
    if (!error) target_ = resolved.string();
  }
  // A replaced file keeps its permissions, but not setuid, setgid or sticky
  // bits, as a file written anew would not have them; a new one gets 0666 less
  // the umask.
  const mode_t mode = exists ? (status.st_mode & 0777) : 0666;
  if (temporary == Temporary::Unnamed) OpenUnnamed(mode);
  if (descriptor_ < 0) OpenNamed(mode);
  if (exists) ::fchmod(descriptor_, mode);
}

std::string OutputFile::CheckWritable(const std::string& path) {
  if (path == "-") return {};
  const auto refuse = [&path](int error) { return "cannot create " + path + ": " + std::strerror(error); };
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return refuse(EISDIR);
    if (const int refusal = WriteRefusal(path)) return refuse(refusal);
    if (!S_ISREG(status.st_mode)) return {};
  } else if (errno != ENOENT) {
    return refuse(errno);
  }
  // A regular file is replaced through a temporary in its folder.
  const std::string folder = FolderOf(path);
  if (::stat(folder.c_str(), &status) != 0) return refuse(errno);
  if (!S_ISDIR(status.st_mode)) return refuse(ENOTDIR);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return refuse(errno);
  return {};
}

OutputFile::~OutputFile() {
  if (!done_) Discard();
}

std::string OutputFile::TemporaryName(int attempt) const {
  const std::string folder = FolderOf(target_);
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t limit = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
  std::string end = ".";
  end.append(std::to_string(::getpid())).append("-").append(std::to_string(attempt)).append(kTemporaryEnd);
  // The final name's start, cut short where the whole would not fit (between
  // characters of UTF-8), so that the temporary fits wherever the final name does.
  std::string stem = std::filesystem::path(target_).filename().string();
  if (1 + stem.size() + end.size() > limit) {
    stem.resize(limit > end.size() + 1 ? limit - end.size() - 1 : 0);
    while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80) stem.pop_back();
    if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0) stem.pop_back();
  }
  stem.insert(stem.begin(), '.');
  return (std::filesystem::path(folder) / stem.append(end)).string();
}

void OutputFile::OpenUnnamed(mode_t mode) {
  // It is given its name through /proc/self/fd: without /proc, a named one.
  if (::access("/proc/self/fd", X_OK) != 0) return;
  descriptor_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (descriptor_ >= 0) return;
  // The file system cannot make a file without a name: a named one, locked.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return;
  CannotCreate(path_, errno);
}

void OutputFile::OpenNamed(mode_t mode) {
  RemoveLeftovers(FolderOf(target_));
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string name = TemporaryName(attempt);
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (descriptor_ >= 0) {
      temporary_ = name;
      // Held until the descriptor is closed: while it is, no later run takes it for a leftover.
      ::flock(descriptor_, LOCK_EX);
      return;
    }
    if (errno != EEXIST) CannotCreate(path_, errno);
  }
  CannotCreate(path_, EEXIST);
}

bool OutputFile::Write(const void* bytes, std::size_t size) {
  if (Failed() || done_) return false;
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(descriptor_, at, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(std::strerror(errno));
      return false;
    }
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

off_t OutputFile::Seek(off_t offset, int whence) {
  if (Failed() || done_) return -1;
  const off_t position = ::lseek(descriptor_, offset, whence);
  if (position < 0) Fail(std::strerror(errno));
  return position;
}

void OutputFile::Fail(const std::string& reason) {
  if (!Failed()) reason_ = reason.empty() ? "failed" : reason;
}

std::string OutputFile::Failure() const {
  if (!Failed()) return {};
  return (kind_ == Kind::Standard ? std::string("cannot write to standard output") : "cannot write " + path_) + ": " +
         reason_;
}

void OutputFile::Close() {
  if (descriptor_ < 0) return;
  if (kind_ != Kind::Standard && ::close(descriptor_) != 0) Fail(std::strerror(errno));
  descriptor_ = -1;
}

void OutputFile::LinkUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  if (errno != EEXIST) {
    Fail(std::strerror(errno));
    return;
  }
  // A file to replace: linked under a temporary name, then renamed over it.
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string name = TemporaryName(attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  Fail(std::strerror(errno));
}

bool OutputFile::Commit() {
  if (done_) return committed_;
  if (kind_ == Kind::Replacing && replacesFile_ && !Failed() && ::fsync(descriptor_) != 0 && errno != EINVAL)
    Fail(std::strerror(errno));
  if (kind_ == Kind::Replacing && temporary_.empty() && !Failed()) LinkUnnamed();
  Close();
  if (kind_ == Kind::Replacing && !temporary_.empty() && !Failed() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
    Fail(std::strerror(errno));
  if (Failed()) {
    Discard();
    return false;
  }
  done_ = committed_ = true;
  return true;
}

void OutputFile::Discard() {
  if (done_) return;
  Close();
  if (kind_ == Kind::Replacing && !temporary_.empty()) ::unlink(temporary_.c_str());
  done_ = true;
}

}  // namespace hm
