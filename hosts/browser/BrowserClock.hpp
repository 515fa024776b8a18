// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The browser host's clock: the fast ticks run inside the page's audio stream.
// The page's audio callback asks Render for the next samples and the shared
// engine runs each tick at its exact sample position, as in the SDL host; after
// a buffer in which ticks ran, a sleeping wait is woken to test its condition.
// Until the page's sound is started (browsers allow it only after a press) the
// page calls Render from a timer on absolute deadlines instead: the same
// behaviour, silently.
//
// One thread: the program, the audio callback and the page's events all run
// on the page's thread, and the callback only ever runs while the program
// sleeps in a wait. So the tick hold is a counter: nothing can run a tick while
// the program holds it off, and it never holds it across a wait.

#include <array>
#include <cstdint>
#include <functional>

#include "platform/TickClock.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

class BrowserClock final : public TickClock {
 public:
  // The most frames one Render call hands out.
  static constexpr std::size_t kMaxRenderFrames = 4096;

  explicit BrowserClock(const SoundSettings& settings) : engine_(settings) {}

  void HoldOffTick() override { ++holdDepth_; }
  void AllowTick() override { --holdDepth_; }
  // Sleeps until condition() holds, tested at once and after every buffer in
  // which ticks ran. Throws ProgramClosed after Close, std::logic_error when
  // called with the tick held off.
  void WaitUntil(const std::function<bool()>& condition) override;

  // The page's audio callback (or timer): the next frames samples (at most
  // kMaxRenderFrames), as 16-bit samples and as floats in -1..1, running the
  // ticks that fall among them.
  void Render(std::size_t frames);
  const std::int16_t* Samples() const { return samples_.data(); }
  const float* Floats() const { return floats_.data(); }

  // The page is going away: no tick runs again, the sound stops, and every wait
  // throws ProgramClosed.
  void Close();
  bool Closed() const { return closed_; }

  // The engine this clock renders: the program's tone device.
  SoundEngine& Engine() { return engine_; }

 private:
  SoundEngine engine_;
  int holdDepth_ = 0;
  bool closed_ = false;
  std::array<std::int16_t, kMaxRenderFrames> samples_{};
  std::array<float, kMaxRenderFrames> floats_{};
};

}  // namespace hm
