// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SDL host: a real window, real audio and real keys.
//
// Threads. The calling (main) thread owns SDL's video: it opens and closes the
// window, pumps its events and draws. The program runs on a thread of its own
// (Execute). The two meet in three places, each under one mutex:
//   - requests from the program thread (open the window, close it, the program
//     has finished), answered through a promise the program thread waits on;
//   - the frame: Show copies the picture and palette in and marks it new; the
//     main thread draws it when it wakes, so it draws only pictures that changed;
//   - keystrokes: the main thread presses them into the TypeAheadBuffer.
// The main thread never spins: before the window exists it sleeps on a
// condition variable, afterwards in SDL_WaitEvent, and the program thread wakes
// it with a notification or an SDL user event.
// Closing the window closes the type-ahead buffer and the audio time base, so
// the program's next wait throws ProgramClosed; the program then ends at once.
// SIGINT, SIGTERM and SIGHUP do the same while Execute runs (SignalWatch.hpp),
// and Execute then returns 128 + the signal's number.

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "common/ExitStatus.hpp"
#include "hosts/Host.hpp"
#include "hosts/TerminalConsole.hpp"
#include "platform/TypeAheadBuffer.hpp"
#include "hosts/sdl/SdlAudioClock.hpp"
#include "hosts/sdl/SdlCapture.hpp"
#include "hosts/sdl/SdlHostSettings.hpp"
#include "hosts/sdl/SdlWindow.hpp"

namespace hm {

class SdlHost final : public Host {
 public:
  explicit SdlHost(const SdlHostSettings& settings);
  ~SdlHost() override;

  ProgramDevices Devices() override;
  int Execute(const std::function<int()>& program) override;

 private:
  // The Screen as the program thread sees it: every call goes to the main thread.
  class WindowScreen final : public Screen {
   public:
    explicit WindowScreen(SdlHost& host) : host_(host) {}
    bool EnterMode9() override { return host_.OpenWindow(); }
    void Show(const Picture& picture, const Palette& palette) override { host_.ShowFrame(picture, palette); }
    void ReturnToTextMode() override { host_.CloseWindow(); }

   private:
    SdlHost& host_;
  };

  struct Request {
    enum class Kind { OpenWindow, CloseWindow, Finished };
    Kind kind;
    std::promise<bool> answer;
  };

  // Program thread.
  bool OpenWindow();
  void CloseWindow();
  void ShowFrame(const Picture& picture, const Palette& palette);
  bool Ask(Request::Kind kind);
  void Post(Request request);
  void Wake();

  // Main thread.
  void Serve();
  bool HandleRequests();  // false once the program has finished
  void HandleEvent(const SDL_Event& event);
  void DrawNewFrame();
  void CloseProgram();  // also on the signal watch's thread: both of its steps are thread-safe

  SdlHostSettings settings_;
  TerminalConsole console_;
  TypeAheadBuffer typeAhead_;
  TypeAheadKeyboard keyboard_;
  std::unique_ptr<SdlAudioClock> audio_;
  SdlCaptureHook capture_;
  WindowScreen screen_;
  SdlWindow window_;  // main thread only

  std::mutex mutex_;  // guards everything below
  std::condition_variable requested_;
  std::deque<Request> requests_;
  bool videoActive_ = false;  // SDL_WaitEvent is where the main thread sleeps
  bool wakePending_ = false;  // a wake-up event is on its way
  Uint32 wakeEvent_ = 0;

  std::mutex frameMutex_;
  Picture frame_;
  Palette framePalette_;
  bool frameNew_ = false;

  bool swallowText_ = false;  // main thread: the text input of an Alt combination
  // Main thread: the copy of frame_ being drawn, made once.
  std::unique_ptr<Picture> drawnFrame_ = std::make_unique<Picture>();
};

}  // namespace hm
