// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A host: the platform the program runs on. It realises the narrow interfaces
// (screen, keyboard, tick clock, console), owns the sound engine its clock
// renders, and runs the program the way it needs it run. Three hosts implement
// it: the SDL host (a window, real audio and keys), the headless host (virtual
// time, scripted keys, PNG snapshots) and the browser host (a canvas, the page's
// keys, Web Audio). The key script and virtual time beside this file serve the
// headless host and the page's test hook alike.

#include <functional>

#include "lifecycle/Program.hpp"

namespace hm {

class Host {
 public:
  virtual ~Host() = default;

  // The devices the program's services are wired to; valid while the host lives.
  virtual ProgramDevices Devices() = 0;

  // Runs program, which returns the exit status, as this host needs it run: the
  // SDL host on a thread of its own while the calling thread serves the window,
  // the headless host right here. Returns program's status, or a worse one when
  // the host failed (an output file could not be written).
  virtual int Execute(const std::function<int()>& program) = 0;
};

// Runs application on host and returns the exit status.
inline int RunOn(Host& host, const Application& application) {
  return host.Execute([&] {
    Program program(host.Devices());
    return program.Run(application);
  });
}

}  // namespace hm
