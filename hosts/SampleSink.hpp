// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the sound of virtual time goes: the headless host's sound file, or the
// page's test hook's memory. Samples are written as they come and the whole is
// finished once.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hm {

class SampleSink {
 public:
  virtual ~SampleSink() = default;
  // Appends count samples (after a failure they may be dropped; Finish says so).
  virtual void Write(const std::int16_t* samples, std::size_t count) = 0;
  // Completes what was written; later calls give the same answer. False when
  // any write failed.
  virtual bool Finish() = 0;
  // Why it failed ("cannot write PATH: REASON"); empty otherwise.
  virtual std::string Failure() const = 0;
  virtual std::uint64_t SamplesWritten() const = 0;
};

}  // namespace hm
