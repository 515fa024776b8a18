// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files that come from outside the program (the contact file, settings, sound
// files to listen to) are opened one way: without blocking, and only when the
// name leads, after its links, to a regular file. A folder, a FIFO, a device or
// a socket is refused by what it is, and a text file is refused when it is
// larger than a small limit, before anything is read. POSIX only.
//
// Every fault with such a file, and with any text from outside (a setting, a
// tuning, a key script, a statement on the command line), is an OutsideError,
// the one error of the program's edges: it names where the text came from
// (the file, the option) and, for a fault in a file's content, the line:
// "SOURCE:LINE: what is wrong" or "SOURCE: what is wrong". The command line
// prints it after "harmonimeter: " and exits with status 2.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The largest text file the program reads from outside: ample for a few lines
// of settings, small enough that a wrong file costs nothing.
inline constexpr std::size_t kOutsideTextLimit = 64 * 1024;

class OutsideError : public std::runtime_error {
 public:
  // line is 1-based; none for a fault of the source as a whole.
  OutsideError(std::string source, std::optional<std::size_t> line, std::string fault);
  // A fault found where the source is not known (a tuning's parser): what()
  // is the fault alone, and the caller that knows the source names it.
  explicit OutsideError(std::string fault);

  const std::string& Source() const { return path_; }
  const std::string& Path() const { return path_; }  // a file's: its name
  std::optional<std::size_t> Line() const { return line_; }
  const std::string& Fault() const { return fault_; }

 private:
  std::string path_;
  std::optional<std::size_t> line_;
  std::string fault_;
};

// The names the edges have used for it.
using OutsideFileError = OutsideError;

// An open regular file from outside; the descriptor is closed with the object.
class OutsideFile {
 public:
  // Opens path for reading. Throws OutsideFileError when it cannot be opened
  // (with the system's reason: "No such file or directory", "Permission
  // denied") or is not a regular file ("is a folder", "is a FIFO", ...).
  explicit OutsideFile(std::string path);
  // The same, but nothing (rather than an error) when there is no such file:
  // for files that are optional, such as the user's configuration.
  static std::optional<OutsideFile> OpenIfPresent(std::string path);

  ~OutsideFile();
  OutsideFile(OutsideFile&& other) noexcept;
  OutsideFile& operator=(OutsideFile&&) = delete;
  OutsideFile(const OutsideFile&) = delete;
  OutsideFile& operator=(const OutsideFile&) = delete;

  const std::string& Path() const { return path_; }
  int Descriptor() const { return descriptor_; }
  // Bytes, as the file system reported them at opening.
  std::uint64_t Size() const { return size_; }

  // The whole content, as bytes. Throws OutsideFileError when the file holds
  // more than limit bytes (checked before reading, and again while reading, for
  // files whose size the system does not know) or a read fails.
  std::string ReadAll(std::size_t limit = kOutsideTextLimit);

 private:
  OutsideFile(std::string path, int descriptor, std::uint64_t size);
  static std::optional<OutsideFile> Open(std::string path, bool absentIsError);

  std::string path_;
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

// The content of the text file at path (at most kOutsideTextLimit bytes).
// Throws OutsideFileError.
std::string ReadOutsideText(const std::string& path);

// The lines of a text: a UTF-8 byte-order mark at its start is skipped, lines
// end with LF or CR LF, and a last line without its line end still counts.
std::vector<std::string> SplitOutsideLines(std::string_view text);

}  // namespace hm
