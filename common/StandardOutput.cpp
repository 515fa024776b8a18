// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/StandardOutput.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "common/ExitStatus.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {
namespace {

// errno of the first failed write; 0 while none failed. Standard output is one
// per process, and so is this.
int firstFailure = 0;

void Remember(int reason) {
  if (firstFailure == 0) firstFailure = reason != 0 ? reason : EIO;
}

}  // namespace

bool WriteStandardOutput(std::string_view bytes) {
  bool written = true;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    Remember(errno);
    written = false;
  }
  if (std::fflush(stdout) != 0) {
    Remember(errno);
    written = false;
  }
  return written;
}

int FinishStandardOutput(int status) {
  // A write that failed inside the stream (std::cout's own, or a large one that
  // flushed part of itself) leaves only the error flag; its errno is the best
  // reason there is.
  const int lastReason = errno;
  std::cout.flush();
  if (std::fflush(stdout) != 0) Remember(errno);
  if ((std::ferror(stdout) || !std::cout) && firstFailure == 0) Remember(lastReason);
  // Closing tells of a failure only the last write would see (on some file
  // systems); a standard output that was never open is no failure.
  if (std::fclose(stdout) != 0 && errno != EBADF) Remember(errno);
  if (firstFailure == 0) return status;
  std::fprintf(stderr, "%s\n", ProgramMessage(std::string("cannot write to standard output: ") + std::strerror(firstFailure)).c_str());
  return status == kExitNormal ? kExitFailure : status;
}

}  // namespace hm
