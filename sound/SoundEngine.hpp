#pragma once
// The tick engine shared by both hosts: it advances time sample by sample at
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

#include <cstddef>
#include <cstdint>

#include "platform/TimeBase.hpp"
#include "sound/BandLimitedSteps.hpp"
#include "sound/TickSchedule.hpp"
#include "sound/ToneGenerator.hpp"

namespace hm {

struct SoundSettings {
  std::uint32_t sampleRate = 48000;  // Hz, 8000-192000
  int volume = 25;                   // 0-100 of full scale
  std::uint32_t rampMicroseconds = 2000;  // start and stop ramp; 0 for none
};

class SoundEngine {
 public:
  static constexpr std::uint32_t kLookaheadSamples = kStepHalfWidth;

  explicit SoundEngine(const SoundSettings& settings);

  // The time-base and tone-generator verbs of TimeBase, taking effect at
  // NowUnits(). StartFastTicks: the first tick one tick period from now.
  void StartFastTicks(TickHandler& handler);
  void StopFastTicks();
  void SoundDivisor(std::uint16_t divisor);
  void SpeakerOff();
  void SetVolume(int volume);

  // Hands out the next frames samples (out may be null: rendered and dropped),
  // running every tick and edge that falls before the end of them plus the
  // lookahead.
  void Render(std::int16_t* out, std::size_t frames);

  // How many frames Render must hand out for the next tick to run; 0 when no
  // fast ticks run.
  std::size_t FramesUntilNextTick() const;

  bool FastTicksRunning() const { return ticks_.Running(); }
  // Ticks run since construction.
  std::uint64_t TickCount() const { return tickCount_; }
  // Event time in units (1 / (1,193,180 x R) s): inside a tick, the tick's own
  // position; between Render calls, (RenderedSamples() + kLookaheadSamples) x 1,193,180.
  std::uint64_t NowUnits() const { return now_; }
  std::uint64_t RenderedSamples() const { return steps_.EmittedSamples(); }
  std::uint32_t SampleRate() const { return sampleRate_; }
  const ToneGenerator& Generator() const { return generator_; }

 private:
  void RunEventsBefore(std::uint64_t endUnits);

  std::uint32_t sampleRate_;
  BandLimitedSteps steps_;
  ToneGenerator generator_;
  TickSchedule ticks_;
  TickHandler* handler_ = nullptr;
  std::uint64_t now_;
  std::uint64_t tickCount_ = 0;
};

}  // namespace hm
