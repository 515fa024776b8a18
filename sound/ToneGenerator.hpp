// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one-voice tone generator as a device: a 16-bit divisor and a speaker
// switch, sounding a square wave of 1,193,180 / divisor Hz. Like the timer chip
// it stands for, an odd divisor d is high for (d + 1) / 2 clock periods and low
// for (d - 1) / 2. A divisor with a fraction (an equal-tempered pitch) has two
// equal halves: edge k of the wave lies k x divisor / 2 periods after its start,
// rounded down to a unit of time, so the wave keeps its exact mean frequency
// for ever and no edge is ever off by more than a unit. Divisors of 36 and less (the rest divisor, ~33 kHz and up)
// are silent, and so is the speaker switched off.
//
// Only level changes are synthesised: every edge is a band-limited step. When
// the speaker is switched on or off while a tone sounds, the amplitude ramps
// over a couple of milliseconds (one small step a sample) so it never clicks. A
// new divisor takes effect at the exact time of the change: a tone restarts its
// high half there, and a note that begins or ends by going to or from the rest
// divisor (with the speaker on) does so with a band-limited edge on its tick, so
// every note starts and ends on the sample of its tick.

#include <cstdint>

#include "sound/BandLimitedSteps.hpp"
#include "sound/TickSchedule.hpp"
#include "sound/ToneDevice.hpp"

namespace hm {

inline constexpr int kFullScaleAmplitude = 24000;        // volume 100: a high tone is nearly a sine of 4/pi x this, under 32767

class ToneGenerator {
 public:
  // sampleRate in Hz; rampSamples 0 switches without a ramp (tests use it).
  ToneGenerator(BandLimitedSteps& steps, std::uint32_t sampleRate, std::uint32_t rampSamples);

  // Both at time now (units), which never goes back.
  void SoundDivisor(std::uint64_t now, ToneDivisor divisor);
  void SpeakerOff(std::uint64_t now);
  // 0-100 (clamped), taking effect at now.
  void SetVolume(std::uint64_t now, int volume);

  // Time of the next level change the device will make on its own (an edge or
  // a ramp step); kNever when none.
  // (Inline: the engine asks for it once per event of a render.)
  std::uint64_t NextEventUnits() const {
    const std::uint64_t edge = sign_ != 0 ? nextEdge_ : kNever;
    const std::uint64_t ramp = envelope_ != envelopeTarget_ ? nextRampStep_ : kNever;
    return edge < ramp ? edge : ramp;
  }
  // Makes that change; the caller's time has reached NextEventUnits().
  void RunEvent();
  // Makes every change before endUnits, in order; returns the time of the
  // last one made (0 when none was due). (The steady case inline: the engine
  // asks twice a tick.)
  std::uint64_t RunEventsBefore(std::uint64_t endUnits) {
    if (!steadyValid_) return RunChangingEventsBefore(endUnits);
    if (nextEdge_ >= endUnits) return 0;
    const std::uint64_t last = steps_.AddSquareEdges(steady_, endUnits);
    nextEdge_ = steady_.nextEdge;
    sign_ = steady_.rising ? -1 : +1;
    level_ = static_cast<std::int32_t>(sign_ * magnitude_);
    return last;
  }

  // True while the wave is being produced (sounding, or ramping down).
  bool Running() const { return sign_ != 0; }

 private:
  bool Audible() const { return speakerOn_ && divisor_.Fixed() > std::uint32_t{kRestDivisor} << 16; }
  void Update(std::uint64_t now, bool wasAudible, ToneDivisor oldDivisor, bool speakerSwitched);
  void StartWave(std::uint64_t now);
  // Units from the wave's start to its edge k (k >= 1).
  std::uint64_t EdgeOffset(std::uint64_t k) const;
  void SetLevel(std::uint64_t now);
  // magnitude_ after a change of the amplitude or the envelope.
  void UpdateMagnitude();
  // RunEventsBefore until the wave is steady (a whole divisor, no ramp), and
  // then its edges by the steady loop: most of a long render is spent there.
  std::uint64_t RunChangingEventsBefore(std::uint64_t endUnits);
  void MakeSteady();

  BandLimitedSteps& steps_;
  std::uint64_t unitsPerClock_;  // = the sample rate
  std::uint32_t rampSteps_;      // samples of a start or stop ramp, at least 1

  ToneDivisor divisor_;
  bool speakerOn_ = false;

  int sign_ = 0;                 // +1 high half, -1 low half, 0 no wave
  std::uint64_t nextEdge_ = 0;
  std::uint64_t highUnits_ = 0;  // half-period lengths of the wave being produced
  std::uint64_t lowUnits_ = 0;   // (a whole divisor)
  std::uint64_t waveStart_ = 0;  // a divisor with a fraction: where the wave started,
  std::uint64_t edges_ = 0;      // and the edges made since

  std::uint32_t envelope_ = 0;   // 0 .. rampSteps_
  std::uint32_t envelopeTarget_ = 0;
  std::uint64_t nextRampStep_ = 0;

  int amplitude_ = 0;
  std::int32_t level_ = 0;       // the output level now
  std::int64_t magnitude_ = 0;   // amplitude_ x envelope_ / rampSteps_: the level of the high half

  // The wave above as the steady edge loop takes it, while it is valid (no
  // change since it was made but its own edges).
  SquareWave steady_;
  bool steadyValid_ = false;
};

}  // namespace hm
