// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/OutputFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace hm {
namespace {

// Names tried for the temporary before giving up: others' leftovers are skipped.
constexpr int kTemporaryAttempts = 100;

[[noreturn]] void CannotCreate(const std::string& path, int reason) {
  throw std::runtime_error("cannot create " + path + ": " + std::strerror(reason));
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(path_) {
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
    // Through a link, the file it leads to is replaced, not the link.
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path_, error);
    if (!error) target_ = resolved.string();
  }
  OpenTemporary();
  // A file written over keeps its permissions.
  if (exists) ::fchmod(descriptor_, status.st_mode & 07777);
}

std::string OutputFile::CheckWritable(const std::string& path) {
  if (path == "-") return {};
  const auto refuse = [&path](int error) { return "cannot create " + path + ": " + std::strerror(error); };
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return refuse(EISDIR);
    if (!S_ISREG(status.st_mode)) return ::access(path.c_str(), W_OK) == 0 ? std::string() : refuse(errno);
  } else if (errno != ENOENT) {
    return refuse(errno);
  }
  // A regular file is replaced through a temporary in its folder.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::stat(folder.c_str(), &status) != 0) return refuse(errno);
  if (!S_ISDIR(status.st_mode)) return refuse(ENOTDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse(errno);
  return {};
}

OutputFile::~OutputFile() {
  if (!done_) Discard();
}

void OutputFile::OpenTemporary() {
  const std::filesystem::path target(target_);
  std::string stem = ".";
  stem.append(target.filename().string()).append(".").append(std::to_string(::getpid())).append("-");
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::filesystem::path name = target.parent_path() / (stem + std::to_string(attempt) + ".part");
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) {
      temporary_ = name.string();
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

bool OutputFile::Commit() {
  if (done_) return committed_;
  if (kind_ == Kind::Replacing && replacesFile_ && !Failed() && ::fsync(descriptor_) != 0 && errno != EINVAL)
    Fail(std::strerror(errno));
  Close();
  if (kind_ == Kind::Replacing && !Failed() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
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
  if (kind_ == Kind::Replacing) ::unlink(temporary_.c_str());
  done_ = true;
}

}  // namespace hm
