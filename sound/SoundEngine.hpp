// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tick engine shared by every host: it advances time sample by sample at
// R samples a second, runs the fast time-base ticks at their exact positions
// in the stream (tick k of a fast start at S falls at S + k x 2048 x R /
// 1,193,180 samples) and renders the tone generator's square wave.
//
// Render is the one pull function: the audio callback, the timer thread and
// the headless host all call it. Events are handled kLookaheadSamples ahead of
// the samples handed out (a step reaches that far back), so something done
// between two Render calls takes effect kLookaheadSamples after the last sample
// handed out. A divisor set inside a tick starts at the tick's own position.
//
// Not thread-safe: the host serialises Render and every other call (see
// sound/README.md). Render never allocates and never waits.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/SampleRates.hpp"
#include "sound/BandLimitedSteps.hpp"
#include "sound/TickSchedule.hpp"
#include "sound/ToneDevice.hpp"
#include "sound/ToneGenerator.hpp"

namespace hm {

// The default of every host and tool (the rates: common/SampleRates.hpp).
inline constexpr int kDefaultVolume = 25;

struct SoundSettings {
  std::uint32_t sampleRate = kDefaultSampleRate;  // Hz, kLowestSampleRate-kHighestSampleRate
  int volume = kDefaultVolume;                    // 0-100 of full scale
  std::uint32_t rampMicroseconds = 2000;  // start and stop ramp; 0 for none
};

class SoundEngine final : public ToneDevice {
 public:
  static constexpr std::uint32_t kLookaheadSamples = kStepHalfWidth;

  explicit SoundEngine(const SoundSettings& settings);

  // The device verbs, taking effect at NowUnits(). StartFastTicks: the first
  // tick one tick period from now (or, with starts at the next buffer, from
  // the first sample the next Render hands out). After Silence,
  // StartFastTicks and SoundDivisor do nothing.
  void StartFastTicks(TickHandler& handler) override;
  void StopFastTicks() override;
  void SoundDivisor(ToneDivisor divisor) override;
  void SpeakerOff() override;
  void SetVolume(int volume);
  // The host is going away: the sound ramps off now, the ticks stop, and
  // nothing sounds or ticks again.
  void Silence();

  // A host whose stream plays as it renders (the audio device) starts the
  // fast ticks, between Render calls, at the first sample the next Render
  // hands out instead of kLookaheadSamples later: a new note's first tick
  // falls as early as the step kernel allows (never before NowUnits()). A
  // start inside a tick is unchanged. Off by default (the headless host's
  // samples depend on it).
  void PlaceStartsAtNextBuffer(bool on) { startsAtNextBuffer_ = on; }

  // Nothing is left to do: no fast ticks, no wave, and every step handed
  // out. Rendering then gives only zeros, and a host may skip Render for as
  // long as this holds (the engine's time stands still meanwhile).
  bool Idle() const;

  // Hands out the next frames samples (out may be null: rendered and dropped),
  // running every tick and edge that falls before the end of them plus the
  // lookahead.
  void Render(std::int16_t* out, std::size_t frames);

  // How many frames Render must hand out for the next tick to run; 0 when no
  // fast ticks run.
  std::size_t FramesUntilNextTick() const;

  bool FastTicksRunning() const { return ticks_.Running(); }
  // True while the tone generator makes a wave (sounding, or ramping down).
  bool Sounding() const { return generator_.Running(); }
  // Ticks run since construction.
  std::uint64_t TickCount() const { return tickCount_; }
  // Event time in units (1 / (1,193,180 x R) s): inside a tick, the tick's own
  // position; between Render calls, (RenderedSamples() + kLookaheadSamples) x 1,193,180.
  std::uint64_t NowUnits() const { return now_; }
  std::uint64_t RenderedSamples() const { return steps_.EmittedSamples(); }
  std::uint32_t SampleRate() const { return sampleRate_; }

 private:
  void RunEventsBefore(std::uint64_t endUnits);
  // A level may have changed at now_: its step reaches kStepTaps samples on.
  void Touched() { quietFromSample_ = std::max(quietFromSample_, now_ / kUnitsPerSample + kStepTaps); }

  std::uint32_t sampleRate_;
  BandLimitedSteps steps_;
  ToneGenerator generator_;
  TickSchedule ticks_;
  TickHandler* handler_ = nullptr;
  std::uint64_t now_;
  std::uint64_t tickCount_ = 0;
  bool silenced_ = false;
  bool startsAtNextBuffer_ = false;
  bool rendering_ = false;            // inside RunEventsBefore
  std::uint64_t quietFromSample_ = 0;  // every step is handed out once RenderedSamples() reaches it
};

}  // namespace hm
