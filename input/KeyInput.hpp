// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keystroke reading over the platform keyboard: keys come from the type-ahead
// buffer, oldest first, and are never echoed; neither the screen nor the text
// cursor changes.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Keyboard.hpp"

namespace hm {

class KeyInput {
 public:
  explicit KeyInput(Keyboard& keyboard);

  // count key bytes, one per keystroke, waiting for each: the keystroke's character
  // code, which is 0 for keys without a character (cursor and function keys, Alt
  // combinations, Ctrl-Break) and 3 for Ctrl-C.
  //  - count < 0: run-time error 5 before any key is read;
  //  - count = 0: the empty text at once, the keyboard untouched;
  //  - count > 0: run-time error 14 when the text cannot be reserved.
  // Throws ProgramClosed when the host goes away while it waits.
  std::string ReadKeys(std::int16_t count);

  // One keystroke with its identity, waiting for it (the line editor looks at the
  // left-arrow key). Throws ProgramClosed when the host goes away while it waits.
  Keystroke ReadKeystroke();

  // The oldest keystroke typed ahead, or nothing when none is there; never
  // waits (a loop that listens to sound polls the keys between its reads).
  // Throws ProgramClosed when the host is going away.
  std::optional<Keystroke> PollKeystroke();

 private:
  Keyboard& keyboard_;
};

}  // namespace hm
