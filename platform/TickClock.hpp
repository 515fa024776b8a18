// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tick clock: what the tone output asks of the host's time. The host runs
// the sound engine's Render for the next samples, and the fast ticks run inside
// that render (the SDL host in its audio stream or a timer thread, the headless
// host in virtual time); the clock lets the program hold the tick off and sleep
// until a condition holds.

#include <functional>

namespace hm {

class TickClock {
 public:
  virtual ~TickClock() = default;

  // While the tick is held off no tick runs. Never held while waiting.
  virtual void HoldOffTick() = 0;
  virtual void AllowTick() = 0;

  // Sleeps until condition() holds, testing it at once and again after every
  // tick; wakes on the tick that satisfies it. Throws ProgramClosed when the host
  // is going away.
  virtual void WaitUntil(const std::function<bool()>& condition) = 0;
};

// Holds the tick off for one scope.
class TickHold {
 public:
  explicit TickHold(TickClock& clock) : clock_(clock) { clock_.HoldOffTick(); }
  ~TickHold() { clock_.AllowTick(); }
  TickHold(const TickHold&) = delete;
  TickHold& operator=(const TickHold&) = delete;

 private:
  TickClock& clock_;
};

}  // namespace hm
