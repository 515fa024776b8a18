// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Checks made before a run, so that no output is lost to another: two options
// that name the same file (a recording written over the file it is read from,
// a snapshot over the WAV), and two outputs into the one standard output.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandLine.hpp"

namespace hm {

// A file the command line names, and how the user named it ("--wav",
// "snap=tuning in --keys").
struct NamedFile {
  std::string option;
  std::string path;
};

// "" when no two of files are the same file; else "OPTION PATH and OPTION PATH
// are the same file". The same file is the same device and inode, or, for a file
// not there yet, the same name in the same folder (device and inode). Standard
// output ("-") and devices (/dev/null given twice) are not compared; two
// entries with the same option (snap=NAME used twice) are not either.
std::string SameFileRefusal(const std::vector<NamedFile>& files);

// "" when at most one of the options writes to standard output; else "OPTION
// and OPTION would both write to standard output". Each entry: the option as
// the user gave it ("--wav -") and whether it writes there.
std::string StandardOutputRefusal(const std::vector<std::pair<std::string, bool>>& writers);

// Both checks on the files of a run: --wav, --snap-end, --png, every
// SNAPDIR/NAME.png of the key script (headless), inputFile (--input-wav),
// --settings and --contact-file. "" when the run may start.
std::string RunFileRefusal(const Options& options, const std::optional<std::string>& inputFile);

}  // namespace hm
