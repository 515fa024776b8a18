// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Virtual time, the clock of the headless host and of the page's key-script
// hook: counted in samples and advanced only when the program waits for the
// tone output (or the host lets time pass), as fast as the machine allows and
// the same on every run. No host clock. Everything that passes is rendered by
// the shared sound engine and, when a sink is given (the headless host's WAV
// file), written to it (silence included) from construction to Finish.
// A stop request (a flag that a signal handler sets) is looked at between
// blocks of samples: the wait then ends with ProgramClosed, and the WAV holds
// the time that passed until then.
//
// Single-threaded: the program, the host's hooks and the ticks all run on the
// calling thread; a tick runs only inside WaitUntil or RunUntil.

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/SampleSink.hpp"
#include "platform/TickClock.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

struct VirtualClockOptions {
  SoundSettings sound;                // --rate, --volume
  std::unique_ptr<SampleSink> sink;   // --wav's file; none: the sound is rendered and dropped
  // A wait that has run this long without its condition coming true is a fault
  // of the program (std::logic_error), not something to sit out.
  std::uint32_t waitLimitSeconds = 3600;
  // When given and not 0, time stops passing: the next block of samples throws
  // ProgramClosed instead (Finish still completes the WAV).
  const volatile std::sig_atomic_t* stopRequest = nullptr;
};

class VirtualClock final : public TickClock {
 public:
  using BeforeWait = std::function<void(const std::function<bool()>& condition)>;

  explicit VirtualClock(VirtualClockOptions options = {});
  ~VirtualClock() override;

  // Nests; a tick never runs while held.
  void HoldOffTick() override { ++holdDepth_; }
  void AllowTick() override { --holdDepth_; }

  // Returns at once if condition() holds. Otherwise runs the before-wait hook
  // (which may feed keys, take snapshots and let time pass with RunUntil), and
  // then, while the condition does not hold, runs ticks, testing it after each.
  // Throws std::logic_error when the wait could never end: the tick is held
  // off, no fast ticks run, or the wait limit has passed; ProgramClosed on a
  // stop request.
  void WaitUntil(const std::function<bool()>& condition) override;

  // Lets virtual time pass until condition() holds (true; tested at once and
  // after every tick) or NowSamples() reaches deadlineSample (false). Without
  // fast ticks it simply renders up to the deadline. ProgramClosed on a stop
  // request.
  bool RunUntil(const std::function<bool()>& condition, std::uint64_t deadlineSample);

  void SetBeforeWait(BeforeWait hook) { beforeWait_ = std::move(hook); }

  // Samples of virtual time since construction (the WAV's length so far).
  std::uint64_t NowSamples() const { return engine_.RenderedSamples(); }
  std::uint32_t SampleRate() const { return engine_.SampleRate(); }
  // ms of virtual time in samples, truncated.
  std::uint64_t SamplesFromMilliseconds(std::uint64_t ms) const { return ms * SampleRate() / 1000; }
  // Fast ticks run since construction.
  std::uint64_t TickCount() const { return engine_.TickCount(); }
  // The engine this clock renders: the program's tone device.
  SoundEngine& Engine() { return engine_; }

  // Renders the sound up to the end of the program into the sink and finishes
  // it (a WAV file: its header sizes, under its name); later calls give the
  // same answer. False when writing failed: WavFailure() then says why.
  bool Finish();
  // "cannot write PATH: REASON" after a failed Finish; empty otherwise.
  std::string WavFailure() const;
  // Seconds of sound in the sink so far (0 without one).
  double WavSeconds() const;

 private:
  void Advance(std::uint64_t frames);
  // Hands the gathered samples to the sink.
  void WritePending();

  // Samples are rendered straight into one large block and handed on when it
  // is full: the program waits one tick (about 82 samples at 48 kHz) at a time,
  // and a write per tick would cost more than making the sound.
  static constexpr std::size_t kPendingSamples = 16384;

  SoundEngine engine_;
  std::unique_ptr<SampleSink> wav_;
  std::uint64_t waitLimitSamples_;
  const volatile std::sig_atomic_t* stopRequest_;
  int holdDepth_ = 0;
  BeforeWait beforeWait_;
  std::size_t leadInToSkip_ = SoundEngine::kLookaheadSamples;
  bool finished_ = false;
  std::vector<std::int16_t> pending_;  // kPendingSamples with a sink, else none
  std::size_t pendingCount_ = 0;
};

}  // namespace hm
