// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text mode the program was started in: the terminal. Written to before the
// first SetScreenMode (start-up messages, a run-time error report) and left as
// it is at the end.

#include <string_view>

namespace hm {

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

}  // namespace hm
