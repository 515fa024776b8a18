// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless host's sound input: a sound file (any format SoundFileReader
// reads) heard in virtual time. The input's sample n is captured at virtual
// time n x (output rate / input rate) samples, so a read returns once virtual
// time has reached its block's last sample; the time up to there passes
// through the host, which runs the key script and the ticks meanwhile, and the
// tone output and the WAV output keep their own exact timeline. The input ends
// with the file.
//
// Single-threaded, like the rest of the headless host.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "hosts/headless/SoundFileReader.hpp"
#include "platform/SoundInput.hpp"

namespace hm {

class FileSoundInput final : public SoundInput {
 public:
  // Lets virtual time pass until it reaches outputSample (samples of the
  // output's rate since the start).
  using PassUntil = std::function<void(std::uint64_t outputSample)>;

  // Opens the file at path. Throws OutsideFileError naming it when it is not a
  // sound file that can be read, or its rate is outside 8000-192000 Hz.
  FileSoundInput(const std::string& path, std::uint32_t outputRate, PassUntil passUntil);

  std::uint32_t SampleRate() const override { return reader_.SampleRate(); }
  // As SoundInput says. A file found damaged part-way ends the input there,
  // and Failure() then says why.
  std::size_t ReadBlock(std::span<float> samples) override;

  // "PATH: is damaged: ..." once a damaged part ended the input; empty otherwise.
  const std::string& Failure() const { return failure_; }
  // The virtual time (output samples) at which input sample n is captured:
  // ceil(n x output rate / input rate).
  std::uint64_t CaptureTime(std::uint64_t n) const;

 private:
  SoundFileReader reader_;
  std::uint32_t outputRate_;
  PassUntil passUntil_;
  std::uint64_t read_ = 0;
  bool ended_ = false;
  std::string failure_;
};

}  // namespace hm
