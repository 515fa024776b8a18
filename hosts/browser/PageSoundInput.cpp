// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/PageSoundInput.hpp"

#include <algorithm>

#include "common/RunTimeError.hpp"
#include "hosts/browser/BrowserClock.hpp"
#include "hosts/browser/PageBridge.hpp"

namespace hm {

// Hands captured sound to the program in blocks, sleeping until a full block is there or the input
// has ended. Capture and End change the shared buffer and flag, then wake the reader, which checks
// everything again. After the end a read gives what is left, then 0.
std::size_t PageSoundInput::ReadBlock(std::span<float> samples) {
  for (;;) {
    if (clock_.Closed()) throw ProgramClosed();
    if (captured_.size() - readAt_ >= samples.size() || ended_) break;
    SleepUntilWoken(PageWait::Input);
  }
  const std::size_t count = std::min(samples.size(), captured_.size() - readAt_);
  std::copy_n(captured_.begin() + static_cast<std::ptrdiff_t>(readAt_), count, samples.begin());
  readAt_ += count;
  // What was read goes once it is most of what is kept: few moves, no growth.
  if (readAt_ >= 4096 && readAt_ * 2 >= captured_.size()) {
    // With 4096 samples read, a buffer of 8192 is trimmed, but one of 10000 waits until 5000 are
    // read.
    captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(readAt_));
    readAt_ = 0;
  }
  return count;
}

void PageSoundInput::Capture(std::span<const float> samples) {
  if (ended_) return;
  captured_.insert(captured_.end(), samples.begin(), samples.end());
  WakeProgram();
}

void PageSoundInput::End(std::string fault) {
  // The first end keeps its fault; later ones change nothing.
  if (ended_) return;
  ended_ = true;
  fault_ = std::move(fault);
  WakeProgram();
}

}  // namespace hm
