// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keyboard interface: keystrokes in the order pressed, each a character code
// 0-255 and the key's identity, from a type-ahead buffer of 15 keystrokes.

#include <cstdint>
#include <optional>

namespace hm {

// The identity of a key, kept for the keys the line editor looks at. Keys that
// produce a character are Character; keys without one arrive with code 0.
enum class KeyId : std::uint8_t {
  Character,
  Left, Right, Up, Down, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
  Break,  // Ctrl-Break: the type-ahead is discarded and a code 0 is left
  Other,  // any other key without a character (Alt combinations, ...)
};

// The character codes of the keys that have one but print none, as every
// host and the key script produce them and the applications read them.
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeyCtrlEnter = 10;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEscape = 27;
// Ctrl with a letter: 1 for Ctrl-A to 26 for Ctrl-Z (letter is 'a' to 'z').
constexpr std::uint8_t CtrlKeyCode(char letter) { return static_cast<std::uint8_t>(letter - 'a' + 1); }

struct Keystroke {
  std::uint8_t code = 0;
  KeyId key = KeyId::Character;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The oldest keystroke typed ahead, waiting (asleep, never spinning) until one
  // is there. Throws ProgramClosed when the host is going away.
  virtual Keystroke WaitKeystroke() = 0;
  // The oldest keystroke typed ahead, or nothing when none is there; never
  // waits. Throws ProgramClosed when the host is going away.
  virtual std::optional<Keystroke> TryKeystroke() = 0;
};

}  // namespace hm
