// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/BrowserClock.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/RunTimeError.hpp"
#include "hosts/browser/PageBridge.hpp"

namespace hm {

void BrowserClock::WaitUntil(const std::function<bool()>& condition) {
  if (holdDepth_ > 0) throw std::logic_error("a wait with the tick held off would never end");
  for (;;) {
    // Tested before the condition, so a closed page ends the wait even when the condition holds. A
    // key press wakes this sleep too, hence the loop.
    if (closed_) throw ProgramClosed();
    if (condition()) return;
    SleepUntilWoken(PageWait::Sound);
  }
}

void BrowserClock::Render(std::size_t frames) {
  frames = std::min(frames, kMaxRenderFrames);
  const std::uint64_t before = engine_.TickCount();
  engine_.Render(samples_.data(), frames);
  // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
  for (std::size_t i = 0; i < frames; ++i) floats_[i] = static_cast<float>(samples_[i]) / 32768.0f;
  if (engine_.TickCount() != before) WakeProgram();
}

void BrowserClock::Close() {
  closed_ = true;
  engine_.StopFastTicks();
  engine_.SpeakerOff();
  // Comes last, so the woken wait finds closed_ set and throws.
  WakeProgram();
}

}  // namespace hm
