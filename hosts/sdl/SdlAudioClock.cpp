// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlAudioClock.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "common/RunTimeError.hpp"
#include "common/ProgramMessage.hpp"
#include "hosts/sdl/SdlAudioStart.hpp"

namespace hm {
namespace {

// 5 ms is 240 frames at 48 kHz. A late wake-up may owe more than the 1024 frames of scratch, and
// TimerLoop then renders them in several pieces.
constexpr std::chrono::milliseconds kTimerChunk{5};
constexpr std::size_t kTimerScratchFrames = 1024;

// SDL counts bytes; the stream is 16-bit mono, so 512 bytes are 256 frames.
void AudioCallback(void* user, Uint8* stream, int bytes) {
  static_cast<SdlAudioClock*>(user)->RenderForDevice(reinterpret_cast<std::int16_t*>(stream),
                                                         static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

void Warn(const char* why) {
  std::fprintf(stderr, "%s\n", ProgramMessage(std::string("no audio device (") + why + "); the sound is off, notes keep their timing").c_str());
}

// The delay named is the length of one buffer, rounded down: 1024 frames at 48000 Hz give 21 ms.
void WarnBufferSize(unsigned asked, unsigned granted, unsigned rate) {
  std::fprintf(stderr, "%s\n",
               ProgramMessage("the audio device plays buffers of " + std::to_string(granted) + " frames, not " +
                              std::to_string(asked) + ": a note may start up to " +
                              std::to_string(granted * 1000 / rate) + " ms after its key")
                   .c_str());
}

}  // namespace

// OpenDevice makes engine_ only once a device is open, so an empty engine_ afterwards means silent
// mode or a failed device, and both get the timer thread. The engine must exist before that thread
// starts, as TimerLoop uses it at once.
std::unique_ptr<SdlAudioClock> OpenSdlAudio(const AudioOptions& options) {
  std::unique_ptr<SdlAudioClock> clock(new SdlAudioClock(options));
  if (!options.silent) clock->OpenDevice();
  if (!clock->engine_) {
    clock->engine_ = std::make_unique<SoundEngine>(options.sound);
    clock->engine_->PlaceStartsAtNextBuffer(true);
    clock->StartTimer();
  }
  return clock;
}

SdlAudioClock::SdlAudioClock(const AudioOptions& options) : options_(options) {}

void SdlAudioClock::OpenDevice() {
  if (!StartSdlAudio()) return Warn(SDL_GetError());
  // Set before the device is tried, so that the destructor shuts the subsystem down even when no
  // device opens.
  audioSubsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(options_.sound.sampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = options_.bufferFrames;
  want.callback = AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Format and channels are converted by SDL if the device differs; the rate
  // and the buffer size are taken as the device gives them (SDL would
  // otherwise put a buffer of its own in between, and its latency with it).
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) return Warn(SDL_GetError());
  if (have.samples != want.samples) WarnBufferSize(want.samples, have.samples, static_cast<unsigned>(have.freq));
  SoundSettings granted = options_.sound;
  // The engine must run at the rate the device granted, not the one asked for, or pitch and ticks
  // would be off.
  granted.sampleRate = static_cast<std::uint32_t>(have.freq);
  engine_ = std::make_unique<SoundEngine>(granted);
  engine_->PlaceStartsAtNextBuffer(true);
  device_ = device;
  bufferFrames_ = have.samples;
  // SDL opens devices paused. Unpausing comes last because the callback uses engine_ from its
  // first call.
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioClock::StartTimer() {
  timerScratch_.assign(kTimerScratchFrames, 0);
  timer_ = std::thread([this] { TimerLoop(); });
}

// The order matters: a parked thread is woken first, since joining the timer or closing the device
// would otherwise wait on it for ever. Both are over before the members, engine_ among them, are
// destroyed.
SdlAudioClock::~SdlAudioClock() {
  {
    // Setting the flag under the mutex keeps it from falling between the parking thread's test and
    // its sleep, where the wake-up would be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  unpark_.notify_all();
  stopTimer_ = true;
  if (timer_.joinable()) timer_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioClock::Lock() {
  mutex_.lock();
  // holder_ is atomic because HoldOffTick reads it without the mutex. A thread can find its own id
  // there only if it stored it itself, so the comparison is reliable.
  holder_.store(std::this_thread::get_id());
  holdDepth_ = 1;
}


void SdlAudioClock::Unlock() {
  holdDepth_ = 0;
  holder_.store(std::thread::id{});
  // What the holder did may have given the parked stream something to render.
  const bool unpark = parked_ && !engine_->Idle();
  mutex_.unlock();
  if (unpark) unpark_.notify_one();
}

// A hold within a hold only raises the depth, as locking a std::mutex twice on one thread is
// undefined. Each call needs its own AllowTick, and the last of them releases the mutex.
void SdlAudioClock::HoldOffTick() {
  if (holder_.load() == std::this_thread::get_id()) {
    ++holdDepth_;
    return;
  }
  Lock();
}

void SdlAudioClock::AllowTick() {
  if (holdDepth_ > 1) {
    --holdDepth_;
    return;
  }
  Unlock();
}

void SdlAudioClock::WaitUntil(const std::function<bool()>& condition) {
  // The hold would keep the audio or timer thread from rendering, so no tick could ever make the
  // condition true.
  if (holder_.load() == std::this_thread::get_id())
    throw std::logic_error("a wait with the tick held off would never end");
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Tested before the condition, so a closed program throws even if the condition already holds.
    if (closed_) throw ProgramClosed();
    holder_.store(std::this_thread::get_id());  // the condition is tested under the hold
    holdDepth_ = 1;
    bool done = false;
    try {
      done = condition();
    } catch (...) {
      // Unwinding releases the mutex through lock, but holder_ would still name this thread, and
      // its next HoldOffTick would take itself for nested without owning the mutex.
      holdDepth_ = 0;
      holder_.store(std::thread::id{});
      throw;
    }
    holdDepth_ = 0;
    holder_.store(std::thread::id{});
    if (done) return;
    // Counted under the mutex, which wait gives up only as it falls asleep, so Render cannot miss
    // a waiter that is about to sleep.
    ++waiting_;
    wake_.wait(lock);
    --waiting_;
  }
}

void SdlAudioClock::RequestClose() {
  HoldOffTick();
  // Set under the hold, so a waiter has either seen it or is already asleep when the notification
  // comes.
  closed_ = true;
  engine_->Silence();
  AllowTick();
  wake_.notify_all();
}

void SdlAudioClock::SetVolume(int volume) {
  HoldOffTick();
  engine_->SetVolume(volume);
  AllowTick();
}

std::uint64_t SdlAudioClock::TickCount() {
  HoldOffTick();
  const std::uint64_t count = engine_->TickCount();
  AllowTick();
  return count;
}

// Takes the mutex directly, without the nesting of HoldOffTick, so it must not be called with the
// tick held off.
bool SdlAudioClock::Parked() {
  std::lock_guard lock(mutex_);
  return parked_;
}

// False means that no time was lost and the caller's timing still stands. The wait repeats its
// test, so a spurious wake-up does not end the parking.
bool SdlAudioClock::ParkWhileIdle() {
  std::unique_lock lock(mutex_);
  if (stopping_ || !engine_->Idle()) return false;
  parked_ = true;
  unpark_.wait(lock, [this] { return stopping_ || !engine_->Idle(); });
  parked_ = false;
  return true;
}

void SdlAudioClock::Render(std::int16_t* out, std::size_t frames) {
  const auto started = std::chrono::steady_clock::now();
  mutex_.lock();
  holder_.store(std::this_thread::get_id());
  const std::uint64_t before = engine_->TickCount();
  engine_->Render(out, frames);
  // Waiters are woken only if the tick count moved in this buffer; both values are read before the
  // mutex is released.
  const bool notify = engine_->TickCount() != before && waiting_ > 0;
  holder_.store(std::thread::id{});
  mutex_.unlock();
  if (notify) wake_.notify_all();  // never blocks
  // Called after the release, so the observer does not lengthen the hold.
  if (AudioBufferObserver* observer = observer_.load()) observer->OnBuffer(out, frames, started);
}

void SdlAudioClock::RenderForDevice(std::int16_t* out, std::size_t frames) {
  // Parked, the device's buffer waits here: once woken it is rendered at once,
  // and what the program just started plays from its first sample.
  ParkWhileIdle();
  Render(out, frames);
}

void SdlAudioClock::TimerLoop() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  const std::uint64_t rate = engine_->SampleRate();
  std::uint64_t rendered = 0;
  for (Clock::time_point deadline = start + kTimerChunk; !stopTimer_; deadline += kTimerChunk) {
    if (ParkWhileIdle()) {  // the time parked is not the engine's: it starts afresh
      start = Clock::now();
      deadline = start + kTimerChunk;
      rendered = 0;
    }
    std::this_thread::sleep_until(deadline);
    // Samples due by now, from the start on absolute time (late wake-ups catch up).
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    // Whole seconds and the rest are converted apart, so that ns * rate cannot overflow on long
    // runs: 2.5 s at 48000 Hz give 96000 + 24000 = 120000 samples.
    const std::uint64_t due = ns / 1'000'000'000 * rate + ns % 1'000'000'000 * rate / 1'000'000'000;
    while (rendered < due && !stopTimer_) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(due - rendered, timerScratch_.size()));
      Render(timerScratch_.data(), count);
      rendered += count;
    }
  }
}

}  // namespace hm
