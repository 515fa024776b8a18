// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/OutsideFile.hpp"

#include "common/ShownText.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace hm {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Describe(const std::string& path, std::optional<std::size_t> line, const std::string& fault) {
  std::string text = ShownName(path);  // a name from outside, shown safely
  if (line) text.append(":").append(std::to_string(*line));
  return text.append(": ").append(fault);
}

// What a file that is not a regular one is, for the message that refuses it.
std::string WhatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// size: none when the system did not know it and the reading went past the limit.
std::string TooLarge(std::optional<std::uint64_t> size, std::size_t limit) {
  return "is larger than the " + std::to_string(limit) + " bytes a text file here may have" +
         (size ? " (" + std::to_string(*size) + " bytes)" : std::string());
}

}  // namespace

OutsideError::OutsideError(std::string source, std::optional<std::size_t> line, std::string fault)
    : std::runtime_error(Describe(source, line, fault)), path_(std::move(source)), line_(line), fault_(std::move(fault)) {}

OutsideError::OutsideError(std::string fault) : std::runtime_error(fault), fault_(std::move(fault)) {}

OutsideFile::OutsideFile(std::string path) : OutsideFile(std::move(*Open(std::move(path), true))) {}

std::optional<OutsideFile> OutsideFile::OpenIfPresent(std::string path) { return Open(std::move(path), false); }

OutsideFile::OutsideFile(std::string path, int descriptor, std::uint64_t size)
    : path_(std::move(path)), descriptor_(descriptor), size_(size) {}

OutsideFile::OutsideFile(OutsideFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}

OutsideFile::~OutsideFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<OutsideFile> OutsideFile::Open(std::string path, bool absentIsError) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly for ever.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    const int reason = errno;
    if (reason == ENOENT && !absentIsError) return std::nullopt;
    // A socket cannot be opened at all; say what it is rather than "No such device".
    struct stat status{};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
      throw OutsideFileError(std::move(path), std::nullopt, WhatItIs(status.st_mode));
    throw OutsideFileError(std::move(path), std::nullopt, std::strerror(reason));
  }
  OutsideFile file(std::move(path), descriptor, 0);  // closes the descriptor when refused below
  struct stat status{};
  if (::fstat(descriptor, &status) != 0) throw OutsideFileError(file.path_, std::nullopt, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw OutsideFileError(file.path_, std::nullopt, WhatItIs(status.st_mode));
  file.size_ = static_cast<std::uint64_t>(status.st_size);
  return file;
}

std::string OutsideFile::ReadAll(std::size_t limit) {
  if (size_ > limit) throw OutsideFileError(path_, std::nullopt, TooLarge(size_, limit));
  // One byte more than the limit is asked for, so that a file that grew since
  // opening (or one the system gives no size for) is refused as well.
  std::string bytes(limit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(descriptor_, bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw OutsideFileError(path_, std::nullopt, std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled > limit) throw OutsideFileError(path_, std::nullopt, TooLarge(std::nullopt, limit));
  bytes.resize(filled);
  return bytes;
}

std::string ReadOutsideText(const std::string& path) { return OutsideFile(path).ReadAll(); }

std::vector<std::string> SplitOutsideLines(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace hm
