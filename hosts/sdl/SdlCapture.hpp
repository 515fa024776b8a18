// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SDL host's sound input: an SDL2 capture device (the default one, or one
// named), captured as mono float samples at 48000 Hz (SDL converts whatever
// the device gives). SDL's capture thread hands each buffer to Capture, which
// copies it into a ring of one second under a mutex (a memcpy, never a wait
// of any length) and wakes the reader; a reader that falls more than a second
// behind loses the oldest samples, counted in Dropped. ReadBlock sleeps on a
// condition variable, never spins, and throws ProgramClosed once the window
// has been closed (RequestClose). A capture device ends only when it goes
// away (unplugged: DeviceRemoved); what it captured until then is still read.

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/OutsideFile.hpp"
#include "common/SampleRates.hpp"
#include "hosts/sdl/SdlCaptureRequest.hpp"
#include "platform/Console.hpp"
#include "platform/SoundInput.hpp"

namespace hm {

class SdlCapture final : public SoundInput {
 public:
  static constexpr std::uint32_t kRate = kDefaultSampleRate;
  static constexpr std::uint16_t kBufferFrames = 512;  // asked of the device a callback

  // Opens and starts the capture device called name (SDL's default capture
  // device when none). Throws OutsideError, its fault SDL's reason.
  static std::unique_ptr<SdlCapture> Open(const std::optional<std::string>& name);
  ~SdlCapture() override;
  SdlCapture(const SdlCapture&) = delete;
  SdlCapture& operator=(const SdlCapture&) = delete;

  std::uint32_t SampleRate() const override { return kRate; }
  std::size_t ReadBlock(std::span<float> samples) override;
  // Once the device went away: that it did, for the listener's screen.
  std::string FaultToShow() const override;

  // The window was closed: every current and later ReadBlock throws
  // ProgramClosed. Any thread.
  void RequestClose();
  // Samples lost because the reader fell behind.
  std::uint64_t Dropped();
  // The device went away (SDL's SDL_AUDIODEVICEREMOVED for it): once what it
  // captured has been read, ReadBlock gives fewer samples, then 0. Any thread.
  void DeviceRemoved();
  bool Removed();
  SDL_AudioDeviceID Device() const { return device_; }

  // The capture callback's body: count new samples. (Public for the C callback.)
  void Capture(const float* samples, std::size_t count);

 private:
  SdlCapture();

  SDL_AudioDeviceID device_ = 0;
  bool audioSubsystem_ = false;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable captured_;
  std::vector<float> ring_;  // one second, made once
  std::size_t head_ = 0;     // the oldest unread sample
  std::size_t count_ = 0;    // unread samples
  std::uint64_t dropped_ = 0;
  bool closed_ = false;
  bool removed_ = false;
};

// The input of a window whose capture device could not be opened: it ends at
// once, and the listener shows why on its own screen (from a menu entry
// nobody sees standard error).
class MissingCapture final : public SoundInput {
 public:
  explicit MissingCapture(std::string fault) : fault_(std::move(fault)) {}
  std::uint32_t SampleRate() const override { return SdlCapture::kRate; }
  std::size_t ReadBlock(std::span<float>) override { return 0; }
  std::string FaultToShow() const override { return fault_; }

 private:
  std::string fault_;
};

// The names of SDL's capture devices, for --list-inputs (the current audio
// driver's; it may offer only a default device, whose name SDL gives). Under
// PulseAudio they include each output's monitor (SdlAudioStart.hpp), which
// Open takes by the same name.
// Throws OutsideError (SDL's reason) when the audio cannot be started at all.
std::vector<std::string> SdlCaptureDeviceNames();

// The SDL host's part in a capture request: it opens the device as the host
// starts, and before the program runs says what failed, or lists the devices
// instead of running it.
class SdlCaptureHook {
 public:
  explicit SdlCaptureHook(const SdlCaptureRequest& request);

  // The program's sound input: the device, or when it could not be opened
  // and a window can show why, a MissingCapture; null when none was asked for.
  SoundInput* Input();
  // False when the devices are only to be listed, or the capture device
  // asked for could not be opened: the program then opens no sound device.
  bool LetsTheProgramRun() const;
  // Called by Execute before the program runs: the exit status to end with
  // instead, after its message (no capture device and no display to say so
  // on: 1; the list: 0, or 1 when there are no devices), or none when the
  // program is to run.
  std::optional<int> BeforeProgram(Console& console);
  // The window was closed (see SdlCapture::RequestClose).
  void RequestClose();
  // SDL says the capture device which went away: the program's input ends
  // if it is this one.
  void OnDeviceRemoved(SDL_AudioDeviceID which);
  // Called by Execute after a program that ended well: exit status 1, after
  // its message, when the capture device went away while listening or was
  // missing from the start.
  std::optional<int> AfterProgram(Console& console) const;

 private:
  SdlCaptureRequest request_;
  std::unique_ptr<SdlCapture> capture_;
  std::unique_ptr<MissingCapture> missing_;
  std::string failure_;  // why the device could not be opened
};

}  // namespace hm
