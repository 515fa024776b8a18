// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Host choice and start: the host the options ask for, the program on it.

#include <optional>
#include <string>

#include "lifecycle/Program.hpp"
#include "cli/CommandLine.hpp"

namespace hm {

// The sound input an application listens to: a capture device of the SDL
// host (device: its name; none, the default one), or a sound file the
// headless host reads in virtual time. listDevices: the SDL host prints its
// capture devices instead of running the application.
struct SoundInputChoice {
  bool wanted = false;
  std::optional<std::string> device;  // the SDL host's
  std::optional<std::string> file;    // the headless host's (needed there)
  bool listDevices = false;
};

// Runs application on the host the options choose (the SDL host, or the
// headless host with --headless) and returns the exit status. A key script that
// cannot be parsed, a snapshot folder that cannot be made or an input file
// that cannot be read is reported on stderr before anything runs: status 2;
// a capture device that cannot be opened: status 1, before the window opens.
int Launch(const Options& options, const Application& application, const SoundInputChoice& input = {});

// The tuner itself with the options' contact lines (a bad contact file: status 2).
int RunTuner(const Options& options);

}  // namespace hm
