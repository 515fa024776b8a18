// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tone generator and the fast time base as the tone output drives them: a
// small device interface of the sound service. The sound engine realises it
// (band-limited samples, ticks at exact positions in the sample stream); tests
// realise it with a tick-level fake. Hosts never see these verbs: they only
// pull samples from the engine (SoundEngine::Render) and provide the clock.

#include <cstdint>

namespace hm {

// The tone generator's clock: 1,193,180 periods a second. A fast time-base tick is
// 2048 periods (about 1.7164 ms, 582.6 ticks a second).
inline constexpr std::uint32_t kToneClockHz = 1'193'180;
inline constexpr std::uint32_t kClocksPerTick = 2048;

// A tone divisor: the clock periods of one cycle of the square wave, whole and
// in 65536ths. The pitch table of the system has whole divisors only (fraction
// 0); an equal-tempered table needs the fraction.
struct ToneDivisor {
  constexpr ToneDivisor(std::uint16_t wholePeriods = 0, std::uint16_t fractionPeriods = 0)  // NOLINT: a whole divisor is a divisor
      : whole(wholePeriods), fraction(fractionPeriods) {}
  // The divisor x 65536.
  constexpr std::uint32_t Fixed() const { return std::uint32_t{whole} << 16 | fraction; }
  friend constexpr bool operator==(const ToneDivisor&, const ToneDivisor&) = default;

  std::uint16_t whole;
  std::uint16_t fraction;  // 1/65536ths of a clock period
};

// The rest divisor: ~33.1 kHz, played as silence. Divisors up to it are
// played as it (a rest, or a note too high to hear).
inline constexpr std::uint16_t kRestDivisor = 36;

class TickHandler {
 public:
  virtual ~TickHandler() = default;
  // Runs to completion on every fast tick; never waits, never allocates.
  virtual void OnTimeBaseTick() = 0;
};

// Every verb is called with the tick held off (see TickClock) or from inside a
// tick, so the caller already owns the device.
class ToneDevice {
 public:
  virtual ~ToneDevice() = default;

  // Fast rate: a tick every 2048 clock periods, the first one tick period from
  // now, each calling handler.OnTimeBaseTick().
  virtual void StartFastTicks(TickHandler& handler) = 0;
  // Ordinary rate: the handler is no longer called.
  virtual void StopFastTicks() = 0;
  // Tone generator: a square wave of 1,193,180 / divisor Hz, switched on; a change
  // made inside a tick takes effect at that tick's position in the sound.
  virtual void SoundDivisor(ToneDivisor divisor) = 0;
  // Tone generator (speaker) off: silence.
  virtual void SpeakerOff() = 0;
};

}  // namespace hm
