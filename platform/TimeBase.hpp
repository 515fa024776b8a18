#pragma once
// The time base and the tone generator, as the tone output sees them. Both hosts
// realise them with the same tick engine: the SDL host inside the audio stream (or
// a timer thread when there is no audio device), the headless host in virtual time.

#include <cstdint>
#include <functional>

namespace hm {

// The tone generator's clock: 1,193,180 periods a second. A fast time-base tick is
// 2048 periods (about 1.7164 ms, 582.6 ticks a second).
inline constexpr std::uint32_t kToneClockHz = 1'193'180;
inline constexpr std::uint32_t kClocksPerTick = 2048;

class TickHandler {
 public:
  virtual ~TickHandler() = default;
  // Runs to completion on every fast tick; never waits, never allocates.
  virtual void OnTimeBaseTick() = 0;
};

class TimeBase {
 public:
  virtual ~TimeBase() = default;

  // Fast rate: a tick every 2048 clock periods, the first one tick period from
  // now, each calling handler.OnTimeBaseTick(). Called with the tick held off.
  virtual void StartFastTicks(TickHandler& handler) = 0;
  // Ordinary rate: the handler is no longer called. Called with the tick held off
  // or from inside a tick.
  virtual void StopFastTicks() = 0;

  // Tone generator: a square wave of 1,193,180 / divisor Hz, switched on; a change
  // made inside a tick takes effect at that tick's position in the sound.
  virtual void SoundDivisor(std::uint16_t divisor) = 0;
  // Tone generator (speaker) off: silence.
  virtual void SpeakerOff() = 0;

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
  explicit TickHold(TimeBase& timeBase) : timeBase_(timeBase) { timeBase_.HoldOffTick(); }
  ~TickHold() { timeBase_.AllowTick(); }
  TickHold(const TickHold&) = delete;
  TickHold& operator=(const TickHold&) = delete;

 private:
  TimeBase& timeBase_;
};

}  // namespace hm
