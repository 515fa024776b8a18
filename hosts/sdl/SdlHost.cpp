// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlHost.hpp"

#include <pthread.h>

#include <thread>

#include "hosts/sdl/SdlKeys.hpp"
#include "hosts/sdl/SignalWatch.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {
namespace {

// Ctrl-C (or a kill) in the terminal ends the process as usual; SDL is not to
// turn it into a quit event. SDL installs its handlers when its first subsystem
// that needs events starts, and the audio does, so the hint comes first.
// A program that will not run with sound (the capture devices listed, or the
// capture device missing) opens no sound device: one line says what failed.
std::unique_ptr<SdlAudioClock> OpenAudioKeepingSignals(const SdlHostSettings& settings,
                                                       const SdlCaptureHook& capture) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  AudioOptions audio{settings.sound};
  audio.silent = !settings.soundDevice || !capture.LetsTheProgramRun();
  return OpenSdlAudio(audio);
}

}  // namespace

SdlHost::SdlHost(const SdlHostSettings& settings)
    : settings_(settings),
      keyboard_(typeAhead_),
      capture_(settings.capture),
      audio_(OpenAudioKeepingSignals(settings, capture_)),
      screen_(*this) {
  wakeEvent_ = SDL_RegisterEvents(1);
}

SdlHost::~SdlHost() { window_.Close(); }

ProgramDevices SdlHost::Devices() {
  return ProgramDevices{screen_, keyboard_, *audio_, audio_->Engine(), console_, {}, capture_.Input()};
}

int SdlHost::Execute(const std::function<int()>& program) {
  if (const auto status = capture_.BeforeProgram(console_)) return *status;
  // SIGINT, SIGTERM and SIGHUP end the program as the window's close does.
  SignalWatch signals([this](int) { CloseProgram(); });
  int status = 0;
  std::thread programThread([&] {
    pthread_setname_np(pthread_self(), "hm-program");  // for the benchmarks and debuggers
    status = program();
    Post(Request{Request::Kind::Finished, {}});
  });
  Serve();
  programThread.join();
  window_.Close();
  if (signals.Signal() != 0) return kExitSignalBase + signals.Signal();
  if (status == 0)
    if (const auto removed = capture_.AfterProgram(console_)) return *removed;
  return status;
}

// --- program thread ----------------------------------------------------------

bool SdlHost::OpenWindow() {
  if (!Ask(Request::Kind::OpenWindow)) {
    console_.WriteErrorLine(ProgramMessage("no window can be opened (" + window_.Error() +
                            "); to run without a display use --headless (see --help)"));
    return false;
  }
  return true;
}

void SdlHost::CloseWindow() { Ask(Request::Kind::CloseWindow); }

void SdlHost::ShowFrame(const Picture& picture, const Palette& palette) {
  {
    std::lock_guard lock(frameMutex_);
    frame_ = picture;
    framePalette_ = palette;
    frameNew_ = true;
  }
  Wake();
}

bool SdlHost::Ask(Request::Kind kind) {
  Request request{kind, {}};
  std::future<bool> answer = request.answer.get_future();
  Post(std::move(request));
  return answer.get();
}

void SdlHost::Post(Request request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  Wake();
}

void SdlHost::Wake() {
  std::lock_guard lock(mutex_);
  if (!videoActive_) {
    requested_.notify_one();
    return;
  }
  if (wakePending_) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  if (SDL_PushEvent(&event) == 1) wakePending_ = true;
}

// --- main thread -------------------------------------------------------------

void SdlHost::Serve() {
  for (;;) {
    if (!HandleRequests()) return;
    DrawNewFrame();
    if (!window_.IsOpen()) {
      std::unique_lock lock(mutex_);
      requested_.wait(lock, [this] { return !requests_.empty(); });
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) continue;
    do {
      HandleEvent(event);
    } while (SDL_PollEvent(&event) == 1);
  }
}

bool SdlHost::HandleRequests() {
  for (;;) {
    Request request;
    {
      std::lock_guard lock(mutex_);
      if (requests_.empty()) return true;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    switch (request.kind) {
      case Request::Kind::OpenWindow: {
        const bool opened = window_.Open(settings_);
        {
          std::lock_guard lock(mutex_);
          videoActive_ = opened;
          wakePending_ = false;
        }
        request.answer.set_value(opened);
        break;
      }
      case Request::Kind::CloseWindow:
        {
          std::lock_guard lock(mutex_);
          videoActive_ = false;
          wakePending_ = false;
        }
        window_.Close();
        request.answer.set_value(true);
        break;
      case Request::Kind::Finished:
        return false;
    }
  }
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  if (event.type == wakeEvent_) {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
    return;  // the requests and the frame are looked at after every batch of events
  }
  switch (event.type) {
    case SDL_QUIT:
      CloseProgram();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) CloseProgram();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        window_.Redraw();
      break;
    case SDL_KEYDOWN: {
      const SdlKeyAction action =
          TranslateKeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod);
      swallowText_ = action.swallowText;
      switch (action.kind) {
        case SdlKeyAction::Kind::Press: typeAhead_.Press(action.key); break;
        case SdlKeyAction::Kind::Break: typeAhead_.PressBreak(); break;
        case SdlKeyAction::Kind::ToggleFullscreen: window_.ToggleFullscreen(); break;
        case SdlKeyAction::Kind::None: break;
      }
      break;
    }
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture) capture_.OnDeviceRemoved(event.adevice.which);
      break;
    case SDL_TEXTINPUT:
      if (swallowText_) {
        swallowText_ = false;
        break;
      }
      for (const Keystroke& key : TranslateTextInput(event.text.text)) typeAhead_.Press(key);
      break;
    default:
      break;
  }
}

void SdlHost::DrawNewFrame() {
  if (!window_.IsOpen()) return;
  std::unique_lock lock(frameMutex_);
  if (!frameNew_) return;
  frameNew_ = false;
  // Drawn from a copy, so the program thread can show the next picture meanwhile.
  *drawnFrame_ = frame_;
  const Palette palette = framePalette_;
  lock.unlock();
  window_.Draw(*drawnFrame_, palette);
}

void SdlHost::CloseProgram() {
  // The program's waits throw ProgramClosed from now on; the sound stops at once.
  // Any thread: the main thread (the window closed) or the signal watch's.
  typeAhead_.Close();
  audio_->RequestClose();
  capture_.RequestClose();
}

}  // namespace hm
