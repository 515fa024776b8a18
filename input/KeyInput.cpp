// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/KeyInput.hpp"

#include <new>
#include <stdexcept>

#include "common/RunTimeError.hpp"

namespace hm {

// Passes on keystrokes from one keyboard, waiting or polling, and gathers them into strings of a
// given length.
KeyInput::KeyInput(Keyboard& keyboard) : keyboard_(keyboard) {}

std::string KeyInput::ReadKeys(std::int16_t count) {
  if (count < 0) RaiseRunTimeError(kIllegalFunctionCall);
  std::string text;
  if (count == 0) return text;
  try {
    // Reserved before the first key is read, so a failure here uses up no keystrokes.
    text.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    RaiseRunTimeError(kOutOfStringSpace);
  } catch (const std::length_error&) {
    RaiseRunTimeError(kOutOfStringSpace);
  }
  // Only the code is kept: Left and F1 both become a zero byte.
  for (std::int16_t i = 0; i < count; ++i) text.push_back(static_cast<char>(ReadKeystroke().code));
  return text;
}

Keystroke KeyInput::ReadKeystroke() { return keyboard_.WaitKeystroke(); }

std::optional<Keystroke> KeyInput::PollKeystroke() { return keyboard_.TryKeystroke(); }

}  // namespace hm
