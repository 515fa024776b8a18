// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SDL host's clock: the fast ticks run inside the audio stream. The
// audio callback renders the sound through the shared engine, which runs each
// tick at its exact fractional sample position, so the ticks keep the device's
// clock and never drift from the sound. Without an audio device the same engine
// is driven by a timer thread on absolute deadlines (about every 5 ms): the same
// behaviour, silently.
//
// Threads (see sound/README.md): the tick hold is one mutex shared with the
// callback or timer thread, which holds it only while it renders one buffer; a
// waiter sleeps on a condition variable that they notify after a buffer in
// which ticks ran, and only while someone waits.
//
// Idle: while the engine has nothing to do (no fast ticks, no wave, every step
// handed out) the callback or timer thread parks on a condition variable
// instead of rendering silence buffer after buffer: the process makes no
// wake-ups at all until the program next touches the engine. The hold's
// release wakes it then, and it renders at once; the engine's time stands
// still while parked, so the next note starts at the first sample of that
// very buffer (SoundEngine::PlaceStartsAtNextBuffer).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/TickClock.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

// Frames of a device buffer the clock asks for: 5.3 ms at 48 kHz, so a new
// note waits at most that long for the buffer that plays it.
inline constexpr std::uint16_t kAudioBufferFrames = 256;

struct AudioOptions {
  SoundSettings sound;                             // the rate is asked of the device; it may give another
  std::uint16_t bufferFrames = kAudioBufferFrames; // asked of the device, which may give another
  bool silent = false;                             // no device at all: the timer thread runs the ticks
};

// Sees every buffer handed to the device, for measurements: called on the
// audio thread, right after rendering, with the time the callback began
// rendering it. Must not block.
class AudioBufferObserver {
 public:
  virtual ~AudioBufferObserver() = default;
  virtual void OnBuffer(const std::int16_t* samples, std::size_t frames,
                        std::chrono::steady_clock::time_point started) = 0;
};

class SdlAudioClock final : public TickClock {
 public:
  ~SdlAudioClock() override;
  SdlAudioClock(const SdlAudioClock&) = delete;
  SdlAudioClock& operator=(const SdlAudioClock&) = delete;

  // The hold nests on one thread. Held sections must stay tiny: the audio
  // callback waits for them.
  void HoldOffTick() override;
  void AllowTick() override;
  // Sleeps until condition() holds (tested under the hold, at once and after
  // every buffer in which ticks ran). Throws ProgramClosed after RequestClose,
  // std::logic_error when called with the tick held off.
  void WaitUntil(const std::function<bool()>& condition) override;

  // The window was closed: every current and later WaitUntil throws
  // ProgramClosed, the sound fades out at once (2 ms) and no tick runs again.
  // Any thread.
  void RequestClose();
  // 0-100, any thread.
  void SetVolume(int volume);

  // The engine this clock renders: the program's tone device. Its verbs are
  // called with the tick held off or inside a tick.
  SoundEngine& Engine() { return *engine_; }
  bool HasAudioDevice() const { return device_ != 0; }
  // Frames of a device buffer as the device gave them (0 without a device).
  std::uint16_t BufferFrames() const { return bufferFrames_; }
  // True while the callback or timer thread is parked (the engine is idle).
  bool Parked();
  // nullptr for none; set while no buffer is being rendered (before the first
  // note, say).
  void SetBufferObserver(AudioBufferObserver* observer) { observer_.store(observer); }
  std::uint32_t SampleRate() const { return engine_->SampleRate(); }
  std::uint64_t TickCount();

  // The audio callback's body: frames samples into out. (Public for the C callback.)
  void RenderForDevice(std::int16_t* out, std::size_t frames);

 private:
  friend std::unique_ptr<SdlAudioClock> OpenSdlAudio(const AudioOptions& options);
  explicit SdlAudioClock(const AudioOptions& options);
  void OpenDevice();
  void StartTimer();
  void TimerLoop();
  void Lock();
  void Unlock();
  // Sleeps while the engine is idle; true when it slept.
  bool ParkWhileIdle();
  void Render(std::int16_t* out, std::size_t frames);

  AudioOptions options_;
  std::mutex mutex_;  // the tick hold
  std::atomic<std::thread::id> holder_{};
  int holdDepth_ = 0;  // guarded by mutex_
  std::condition_variable wake_;
  int waiting_ = 0;                 // guarded by mutex_: program waits asleep on wake_
  std::condition_variable unpark_;
  bool parked_ = false;             // guarded by mutex_
  bool stopping_ = false;           // guarded by mutex_: the clock is going away
  std::atomic<AudioBufferObserver*> observer_{nullptr};
  std::atomic<bool> closed_{false};
  std::unique_ptr<SoundEngine> engine_;  // guarded by mutex_
  std::uint32_t device_ = 0;             // SDL audio device, 0 when none
  std::uint16_t bufferFrames_ = 0;
  bool audioSubsystem_ = false;
  std::thread timer_;
  std::atomic<bool> stopTimer_{false};
  std::vector<std::int16_t> timerScratch_;  // the timer thread's dropped samples
};

// Opens the audio device (SDL_AUDIODRIVER chooses the driver) or, when there is
// none, falls back to the timer thread with one warning line on stderr.
std::unique_ptr<SdlAudioClock> OpenSdlAudio(const AudioOptions& options);

}  // namespace hm
