// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/TerminalConsole.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "common/StandardOutput.hpp"

namespace hm {
namespace {

// Standard output and standard error reach the same place: one terminal, or one file.
bool SameDestination(int first, int second) {
  struct stat a{}, b{};
  if (fstat(first, &a) != 0 || fstat(second, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

TerminalConsole::TerminalConsole() : errorsShowWithText_(SameDestination(STDOUT_FILENO, STDERR_FILENO)) {}

void TerminalConsole::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  WriteStandardOutput(bytes);  // a failure is reported as the program ends
  lineOpen_ = bytes.back() != '\n';
}

void TerminalConsole::WriteErrorLine(std::string_view line) {
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void TerminalConsole::Finish() {
  if (lineOpen_) Write("\n");
}

}  // namespace hm
