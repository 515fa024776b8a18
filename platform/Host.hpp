#pragma once
// A host: the platform the program runs on, bundling the devices the services
// use (screen, keyboard, time base) with the terminal the program was started
// from. Two hosts implement it: the SDL host (a window, real audio and keys) and
// the headless host (virtual time, scripted keys, PNG snapshots).

#include <functional>
#include <string_view>

#include "platform/Keyboard.hpp"
#include "platform/Screen.hpp"
#include "platform/TimeBase.hpp"

namespace hm {

// The text mode the program was started in: the terminal. Written to before the
// first SetScreenMode (start-up messages, a run-time error report) and left as
// it is at the end.
class Console {
 public:
  virtual ~Console() = default;
  // Writes bytes at the terminal's cursor (standard output).
  virtual void Write(std::string_view bytes) = 0;
  // Writes one line, and its line end, to standard error.
  virtual void WriteErrorLine(std::string_view line) = 0;
  // True when standard error shows in the same place as Write's text (the same
  // terminal or file), so a copy of a line already written would show twice.
  virtual bool ErrorsShowWithText() const = 0;
  // The program is ending: a line that Write left open is ended, so what comes
  // after the program (the shell's prompt) starts on a line of its own.
  virtual void Finish() = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual Screen& GetScreen() = 0;
  virtual Keyboard& GetKeyboard() = 0;
  virtual TimeBase& GetTimeBase() = 0;
  virtual Console& GetConsole() = 0;

  // Runs on the program's thread before every wait it makes (for a key or for the
  // tone output). The program sets it to show what it has drawn, so the screen is
  // up to date whenever the program stops to wait. An empty hook does nothing.
  virtual void SetBeforeBlock(std::function<void()> hook) = 0;

  // The program is ending: this is the picture as it ends, before the display
  // leaves mode 9 (the headless host's --snap-end).
  virtual void AtProgramEnd(const Picture& picture, const Palette& palette) = 0;

  // Runs program, which returns the exit status, as this host needs it run: the
  // SDL host on a thread of its own while the calling thread serves the window,
  // the headless host right here. Returns program's status, or a worse one when
  // the host failed (an output file could not be written).
  virtual int Execute(const std::function<int()>& program) = 0;
};

}  // namespace hm
