// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sound input interface: captured sound for the listening tuner, mono
// samples in the order they were captured, at the input's own rate. The SDL
// host realises it with a capture device, the headless host with a sound file
// read in virtual time. A host without one gives none (ProgramDevices::input
// is null).

#include <cstdint>
#include <span>
#include <string>

namespace hm {

class SoundInput {
 public:
  virtual ~SoundInput() = default;

  // Samples a second of the captured sound, 8000-192000, fixed for the run.
  virtual std::uint32_t SampleRate() const = 0;

  // Fills samples with the next captured samples (nominally -1 to 1), sleeping
  // (never spinning) until all of them have been captured. Returns how many it
  // filled: samples.size(), or fewer when the input ended among them; 0 once
  // the input has ended (a live capture device never ends). Throws
  // ProgramClosed when the host is going away.
  virtual std::size_t ReadBlock(std::span<float> samples) = 0;

  // Once ReadBlock gave 0: why the input ended, for the program to show on
  // its own screen before it ends (a capture device that cannot be opened,
  // or went away); empty when it simply ended, or when the host reports the
  // fault itself. The host still gives the exit status.
  virtual std::string FaultToShow() const { return {}; }
};

}  // namespace hm
