// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page's sound input: the microphone's samples as the page's capture
// callback hands them over (Capture), at the audio context's rate. A read
// sleeps (Asyncify, like every wait of the browser host) until its block has
// been captured; nothing is dropped, the samples wait here until they are
// read. Before the page has a microphone (the first press starts it) a read
// simply sleeps; when the page cannot have one (refused, absent, not a secure
// page) or it goes away, End gives the words the listening screen shows.
//
// One thread, as the rest of the browser host: the capture callback runs only
// while the program sleeps.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/SoundInput.hpp"

namespace hm {

class BrowserClock;

class PageSoundInput final : public SoundInput {
 public:
  PageSoundInput(std::uint32_t sampleRate, const BrowserClock& clock) : sampleRate_(sampleRate), clock_(clock) {}

  std::uint32_t SampleRate() const override { return sampleRate_; }
  // As SoundInput says; throws ProgramClosed once the page is going away.
  std::size_t ReadBlock(std::span<float> samples) override;
  std::string FaultToShow() const override { return fault_; }

  // The page's side. The next captured samples, kept until read.
  void Capture(std::span<const float> samples);
  // The input ends once what was captured is read; fault says why (shown on
  // the listening screen), empty for none.
  void End(std::string fault);

 private:
  std::uint32_t sampleRate_;
  const BrowserClock& clock_;
  std::vector<float> captured_;
  std::size_t readAt_ = 0;  // the first sample of captured_ not yet read
  bool ended_ = false;
  std::string fault_;
};

}  // namespace hm
