// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A file the program writes whole or not at all. A new or existing regular file
// is written as a temporary in its folder and given its name only when
// complete, so that no one ever sees it half-written; a failed or abandoned one
// is removed. The temporary has no name at all where the file system allows it
// (Linux's O_TMPFILE), so that not even SIGKILL or a power cut leaves it
// behind: linked in under the final name, or, for a file being replaced, under
// a temporary name renamed over the old one. Elsewhere it is named
// ".NAME.PID-N.part" (NAME cut short where needed, so that it fits wherever the
// final name does) and locked while it is written; a later run into the same
// folder removes those whose lock it can take. An existing file that the
// effective user could not open to write is refused, as cp refuses it. A
// temporary that replaces
// an existing file is synced to the disk before the rename, so that a power
// cut can never leave an empty file where the old contents were; a new file is
// not synced (a power cut can at worst lose the new file, and a long WAV is
// written at the speed of the disk's cache: waiting for 96 MB to reach the
// disk took twice as long as making them). What is not a regular file (a
// device, a FIFO) is written in place, and "-" is standard output.
// POSIX only; not thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace hm {

class OutputFile {
 public:
  // Where the bytes go.
  enum class Kind {
    Replacing,  // a temporary, renamed onto the path by Commit
    InPlace,    // a device or FIFO, written directly
    Standard,   // standard output (path "-"); left open
  };

  // Creates the temporary, or opens the device or FIFO (a FIFO waits here for
  // its reader, as any writer to it does). Throws std::runtime_error
  // "cannot create PATH: REASON" with the system's reason.
  // How a regular file's temporary is made: Unnamed where the file system
  // allows it (a named one where it does not); Named for tests of the latter.
  enum class Temporary { Unnamed, Named };
  explicit OutputFile(std::string path, Temporary temporary = Temporary::Unnamed);
  // Discards what was not committed.
  ~OutputFile();

  // Whether path could be written now, for a check before a run starts: ""
  // when it could ("-", a writable device or FIFO, a file in a folder that can
  // take it), else "cannot create PATH: REASON" with the system's reason.
  static std::string CheckWritable(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const { return path_; }
  Kind GetKind() const { return kind_; }
  int Descriptor() const { return descriptor_; }

  // Writes all size bytes at the descriptor's position, retrying after signals
  // and short writes. False after a failure; the first failure is kept and
  // later writes do nothing.
  bool Write(const void* bytes, std::size_t size);
  // lseek on the descriptor: the new position, or -1 (the failure kept).
  off_t Seek(off_t offset, int whence);
  // Records a failure found by the writer above (a library's own error).
  void Fail(const std::string& reason);
  bool Failed() const { return !reason_.empty(); }
  // The system's reason for the first failure ("No space left on device").
  const std::string& Reason() const { return reason_; }
  // "cannot write PATH: REASON" ("cannot write to standard output: REASON");
  // empty while nothing failed.
  std::string Failure() const;

  // Completes the file: the temporary is synced (when it replaces a file),
  // closed and renamed onto the path. False when this or any earlier step failed; the temporary is then
  // removed. Later calls give the same answer.
  bool Commit();
  // Abandons the file: the temporary is removed (a device or FIFO keeps what it got).
  void Discard();

 private:
  void OpenUnnamed(mode_t mode);
  void OpenNamed(mode_t mode);
  std::string TemporaryName(int attempt) const;
  void LinkUnnamed();
  void Close();

  std::string path_;       // as given, for messages
  std::string target_;     // what the temporary replaces (a link's file)
  std::string temporary_;  // Kind::Replacing: the temporary's name (none while unnamed)
  Kind kind_ = Kind::Replacing;
  bool replacesFile_ = false;  // a regular file is at the path already
  int descriptor_ = -1;
  std::string reason_;
  bool done_ = false;
  bool committed_ = false;
};

}  // namespace hm
