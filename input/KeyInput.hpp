#pragma once
// Keystroke reading over the platform keyboard. (Public API fixed; implementation free.)

#include <cstdint>
#include <string>

#include "platform/Keyboard.hpp"

namespace hm {

class KeyInput {
 public:
  explicit KeyInput(Keyboard& keyboard);
  // count < 0: error 5; 0: the empty text at once; > 0: count key bytes, waiting for
  // each, nothing echoed (error 14 when the text cannot be reserved).
  std::string ReadKeys(std::int16_t count);
  // One keystroke with its identity (the line editor looks at the left-arrow key).
  Keystroke ReadKeystroke();
};

}  // namespace hm
