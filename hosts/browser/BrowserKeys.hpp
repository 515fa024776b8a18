// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the page's keyboard events mean to the program's keyboard: the same code
// page 437 bytes and key identities as the SDL host's keys. A key with a
// character gives that character (in the user's layout, as the browser reports
// it); Enter, Esc, Backspace and the cursor and editing keys give their codes.
// The browser keeps what it needs for itself: every key with Ctrl, Alt or Meta
// (except Ctrl+Break), the function keys and Tab (which moves between the
// page's controls) are none of the program's.

#include <string_view>

#include "platform/Keyboard.hpp"

namespace hm {

// The modifier state of a KeyboardEvent. altGraph is the AltGr key (it types
// characters; Alt alone makes an Alt combination).
struct BrowserModifiers {
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;
  bool shift = false;
  bool meta = false;
};

struct BrowserKeyAction {
  enum class Kind {
    None,   // not a keystroke of the program (the browser's, a modifier alone, a dead key, ...)
    Press,  // key below
    Break,  // Ctrl-Break
  };
  Kind kind = Kind::None;
  Keystroke key;
  friend bool operator==(const BrowserKeyAction&, const BrowserKeyAction&) = default;
};

// One keydown event: key is KeyboardEvent.key ("a", "Enter", "ArrowLeft", UTF-8),
// code the physical key, KeyboardEvent.code ("KeyA", "Pause").
BrowserKeyAction TranslateBrowserKey(std::string_view key, std::string_view code, BrowserModifiers modifiers);

}  // namespace hm
