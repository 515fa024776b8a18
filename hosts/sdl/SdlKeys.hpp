// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What SDL keyboard events mean to the program's keyboard. Keys with a character
// arrive as text input (in the user's layout, mapped to code page 437); control
// keys, Ctrl-letters and keys without a character arrive as key presses.

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Keyboard.hpp"

namespace hm {

struct SdlKeyAction {
  enum class Kind {
    None,              // not a keystroke of the program (a modifier alone, ...)
    Press,             // key below
    Break,             // Ctrl-Break
    ToggleFullscreen,  // Alt+Enter
  };
  Kind kind = Kind::None;
  Keystroke key;
  // The key also makes SDL send text input, which must not count as a second key
  // (Alt combinations read as code 0 alone).
  bool swallowText = false;
};

// One key-down event: sym is the key in the user's layout, scancode the physical
// key, modifiers the SDL modifier state at the time.
SdlKeyAction TranslateKeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 modifiers);

// One text-input event (UTF-8): a keystroke per character of the display's
// character set; characters it does not have, and control characters, give none.
std::vector<Keystroke> TranslateTextInput(const char* utf8);

}  // namespace hm
