#pragma once
// Host choice and start: the host the options ask for, the program on it.

#include "lifecycle/Program.hpp"
#include "cli/CommandLine.hpp"

namespace hm {

// Runs application on the host the options choose (the SDL host, or the
// headless host with --headless) and returns the exit status. A key script that
// cannot be parsed, or a snapshot folder that cannot be made, is reported on
// stderr before anything runs: status 2.
int Launch(const Options& options, const Application& application);

// The tuner itself with the options' contact lines (a bad contact file: status 2).
int RunTuner(const Options& options);

}  // namespace hm
