// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlCapture.hpp"

#include <algorithm>
#include <cctype>

#include "common/ProgramMessage.hpp"
#include "common/RunTimeError.hpp"
#include "common/StandardOutput.hpp"
#include "hosts/sdl/SdlAudioStart.hpp"
#include "hosts/sdl/SdlWindow.hpp"

namespace hm {
namespace {

// Turns SDL's audio callbacks into a blocking source of samples, and reports around the program's
// run what went wrong with the device. The callback pushes mono floats through Capture into a ring
// and ReadBlock takes them out on the reader's thread; both work on head_, count_ and the two
// flags under mutex_. RequestClose and DeviceRemoved set a flag and wake the reader: the first
// ends it with ProgramClosed, the second lets it drain the ring. SdlCaptureHook opens the device
// in its constructor and keeps a failure as text; Input gives a MissingCapture only after
// BeforeProgram has made one.
void CaptureCallback(void* userdata, Uint8* stream, int length) {
  static_cast<SdlCapture*>(userdata)->Capture(reinterpret_cast<const float*>(stream),
                                              static_cast<std::size_t>(length) / sizeof(float));
}

}  // namespace

SdlCapture::SdlCapture() : ring_(kRate) {}

std::unique_ptr<SdlCapture> SdlCapture::Open(const std::optional<std::string>& name) {
  // Owned from the start, so a throw below runs the destructor, which undoes only the steps that
  // were reached.
  std::unique_ptr<SdlCapture> capture(new SdlCapture());
  if (!StartSdlAudio()) throw OutsideError(SDL_GetError());
  capture->audioSubsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kRate);
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = CaptureCallback;
  want.userdata = capture.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts the device's format, channels and rate to these.
  capture->device_ = SDL_OpenAudioDevice(name ? name->c_str() : nullptr, 1, &want, &have, 0);
  if (capture->device_ == 0) throw OutsideError(SDL_GetError());
  // SDL opens a device paused; callbacks start only here, once device_ is set.
  SDL_PauseAudioDevice(capture->device_, 0);
  return capture;
}

SdlCapture::~SdlCapture() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlCapture::Capture(const float* samples, std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    if (removed_) return;  // what SDL gives for a device that went away is not sound
    // More than the ring holds: only the newest second is kept.
    if (count > ring_.size()) {
      dropped_ += count - ring_.size();
      samples += count - ring_.size();
      count = ring_.size();
    }
    const std::size_t room = ring_.size() - count_;
    if (count > room) {  // the reader is a second behind: the oldest go
      // With 48000 places, 47900 unread and 512 arriving, room is 100: head_ moves on by 412 and
      // count_ falls to 47588, so the new samples fill the ring exactly.
      const std::size_t lost = count - room;
      head_ = (head_ + lost) % ring_.size();
      count_ -= lost;
      dropped_ += lost;
    }
    std::size_t tail = (head_ + count_) % ring_.size();
    // The free space may wrap: first reaches at most to the ring's end, and the rest, possibly
    // nothing, goes to its start.
    const std::size_t first = std::min(count, ring_.size() - tail);
    std::copy_n(samples, first, ring_.begin() + static_cast<std::ptrdiff_t>(tail));
    std::copy_n(samples + first, count - first, ring_.begin());
    count_ += count;
  }
  captured_.notify_one();
}

std::size_t SdlCapture::ReadBlock(std::span<float> samples) {
  std::unique_lock lock(mutex_);
  std::size_t filled = 0;
  while (filled < samples.size()) {
    // A block larger than the ring is taken in parts.
    const std::size_t wanted = std::min(samples.size() - filled, ring_.size());
    // wanted never exceeds the ring, so count_ can reach it: a block of 60000 is taken as 48000
    // and then 12000.
    captured_.wait(lock, [&] { return closed_ || removed_ || count_ >= wanted; });
    // Tested before anything is copied, so closing wins over samples still unread.
    if (closed_) throw ProgramClosed();
    const std::size_t taken = std::min(wanted, count_);  // fewer only once the device is gone
    if (taken == 0) break;
    // From head_ 47900, 512 samples are 100 up to the ring's end and 412 from its start, which
    // leaves head_ at 412.
    const std::size_t first = std::min(taken, ring_.size() - head_);
    const auto out = samples.begin() + static_cast<std::ptrdiff_t>(filled);
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(head_), first, out);
    std::copy_n(ring_.begin(), taken - first, out + static_cast<std::ptrdiff_t>(first));
    head_ = (head_ + taken) % ring_.size();
    count_ -= taken;
    filled += taken;
  }
  return filled;
}

void SdlCapture::RequestClose() {
  {
    // Set under the mutex, so the reader cannot miss the wake between testing the flag and falling
    // asleep.
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  captured_.notify_all();
}

void SdlCapture::DeviceRemoved() {
  {
    std::lock_guard lock(mutex_);
    removed_ = true;
  }
  captured_.notify_all();
}

bool SdlCapture::Removed() {
  std::lock_guard lock(mutex_);
  return removed_;
}

std::uint64_t SdlCapture::Dropped() {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::string SdlCapture::FaultToShow() const {
  std::lock_guard lock(mutex_);
  return removed_ ? "The sound capture device went away while listening." : "";
}

std::vector<std::string> SdlCaptureDeviceNames() {
  if (!StartSdlAudio()) throw OutsideError(SDL_GetError());
  std::vector<std::string> names;
  const int count = SDL_GetNumAudioDevices(1);
  // A negative count, SDL's answer when it cannot tell the number, adds no names.
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  }
  // SDL counts the starts of a subsystem, so this undoes only the one above; the names are already
  // copied into strings.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

SdlCaptureHook::SdlCaptureHook(const SdlCaptureRequest& request) : request_(request) {
  if (request_.kind != SdlCaptureRequest::Kind::Open) return;
  try {
    capture_ = SdlCapture::Open(request_.device);
  } catch (const OutsideError& error) {
    // Kept without a capital or a full stop, since it follows other words in a ProgramMessage;
    // BeforeProgram adds both for the screen.
    failure_ = "no sound capture device";
    if (request_.device) failure_ += " called \"" + *request_.device + "\"";
    failure_ += " can be opened (";
    failure_ += error.what();
    failure_ += "); listen --list-inputs shows the devices, and listen --headless --input-wav FILE reads a "
                "sound file instead";
  }
}

bool SdlCaptureHook::LetsTheProgramRun() const {
  switch (request_.kind) {
    case SdlCaptureRequest::Kind::None: return true;
    case SdlCaptureRequest::Kind::Open: return capture_ != nullptr;
    case SdlCaptureRequest::Kind::List: return false;
  }
  return false;
}

SoundInput* SdlCaptureHook::Input() {
  if (capture_) return capture_.get();
  return missing_.get();
}

std::optional<int> SdlCaptureHook::BeforeProgram(Console& console) {
  if (request_.kind == SdlCaptureRequest::Kind::Open && !capture_) {
    // With a display the program still runs, its input ending at once, and AfterProgram turns a
    // good ending into status 1.
    if (SdlDisplayAvailable()) {
      std::string shown = failure_;
      // The cast to unsigned char matters because toupper is undefined for negative values other
      // than EOF.
      shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
      missing_ = std::make_unique<MissingCapture>(shown + ".");
      return std::nullopt;
    }
    console.WriteErrorLine(ProgramMessage(failure_));
    return 1;
  }
  if (request_.kind != SdlCaptureRequest::Kind::List) return std::nullopt;
  std::vector<std::string> names;
  try {
    names = SdlCaptureDeviceNames();
  } catch (const OutsideError& error) {
    console.WriteErrorLine(ProgramMessage(std::string("the sound system cannot be started (") + error.what() + ")"));
    return 1;
  }
  if (names.empty()) {
    console.WriteErrorLine(ProgramMessage("no sound capture devices; listen --headless --input-wav FILE reads a sound file"));
    return 1;
  }
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return WriteStandardOutput(text) ? 0 : 1;
}

void SdlCaptureHook::RequestClose() {
  if (capture_) capture_->RequestClose();
}

void SdlCaptureHook::OnDeviceRemoved(SDL_AudioDeviceID which) {
  if (capture_ && capture_->Device() == which) capture_->DeviceRemoved();
}

std::optional<int> SdlCaptureHook::AfterProgram(Console& console) const {
  if (missing_) {
    console.WriteErrorLine(ProgramMessage(failure_));
    return 1;
  }
  // Without an input, or with a device that stayed, the program's own status stands.
  if (!capture_ || !capture_->Removed()) return std::nullopt;
  std::string line = "the sound capture device";
  if (request_.device) line += " \"" + *request_.device + "\"";
  console.WriteErrorLine(ProgramMessage(line + " went away while listening"));
  return 1;
}

}  // namespace hm
