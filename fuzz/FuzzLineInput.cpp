// SPDX-License-Identifier: GPL-2.0-or-later
// Any keystrokes into the line editor, each call ended with Enter: no crash, no
// hang, the line is what a plain model of the editing keys gives (printable
// characters appended up to 255, Backspace and left arrow drop one, Esc all), and
// the items are ParseNumber's reading of the line.
//
// Input: byte 0 row, byte 1 column, byte 2 item count, then pairs (character code,
// key identity) of keystrokes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/Display.hpp"
#include "platform/NullScreen.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"
#include "input/ParseNumber.hpp"
#include "common/RunTimeError.hpp"

namespace {

using hm::NullScreen;

constexpr std::uint8_t kKeyIds = static_cast<std::uint8_t>(hm::KeyId::Other) + 1;

// The keystrokes of the input, then Enter; asking past that is a hang.
class FuzzKeyboard : public hm::Keyboard {
 public:
  explicit FuzzKeyboard(std::vector<hm::Keystroke> keys) : keys_(std::move(keys)) {}
  hm::Keystroke WaitKeystroke() override {
    if (next_ < keys_.size()) return keys_[next_++];
    if (!enterGiven_) {
      enterGiven_ = true;
      return hm::Keystroke{13, hm::KeyId::Character};
    }
    __builtin_trap();  // the editor went on reading after Enter
  }
  std::optional<hm::Keystroke> TryKeystroke() override { __builtin_trap(); }  // the editor always waits
  bool Done() const { return enterGiven_; }
  std::size_t Next() const { return next_; }

 private:
  std::vector<hm::Keystroke> keys_;
  std::size_t next_ = 0;
  bool enterGiven_ = false;
};

bool SameValue(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int row = data[0] % hm::kTextRows + 1;
  const int column = data[1] % hm::kTextColumns + 1;
  const int itemCount = data[2] % hm::kMaxInputItems + 1;
  std::vector<hm::Keystroke> keys;
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    keys.push_back({data[i], static_cast<hm::KeyId>(data[i + 1] % kKeyIds)});
  }

  NullScreen screen;
  auto display = std::make_unique<hm::Display>(screen);
  display->SetScreenMode(9);
  display->LocateCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
  FuzzKeyboard keyboard(keys);
  hm::KeyInput keyInput(keyboard);
  hm::LineInput lineInput(*display, keyInput);

  while (!keyboard.Done()) {
    // The model of the line, from the keys this call will read.
    std::string model;
    const std::size_t first = keyboard.Next();
    const auto items = lineInput.InputNumbers({"", true, true, itemCount});
    for (std::size_t i = first; i < keyboard.Next(); ++i) {
      const hm::Keystroke key = keys[i];
      if (key.code >= 32 && key.code <= 126) {
        if (model.size() < hm::kLineCapacity) model.push_back(static_cast<char>(key.code));
      } else if (key.code == 8 || (key.code == 0 && key.key == hm::KeyId::Left)) {
        if (!model.empty()) model.pop_back();
      } else if (key.code == 27) {
        model.clear();
      }
    }
    const std::string_view line = lineInput.LastLine();
    if (line.size() > hm::kLineCapacity || line != model) __builtin_trap();
    if (items.size() != static_cast<std::size_t>(itemCount)) __builtin_trap();
    if (!SameValue(items[0], hm::ParseNumber(line))) __builtin_trap();
    if (display->CursorColumn() != 1) __builtin_trap();  // the line was ended
  }
  return 0;
}
