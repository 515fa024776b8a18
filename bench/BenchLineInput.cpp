// SPDX-License-Identifier: GPL-2.0-or-later
// The line editor on a full line: 255 characters echoed, all erased with Esc,
// typed again and ended with Enter (the worst a typed line can cost).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/Display.hpp"
#include "platform/NullScreen.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"

namespace {

using hm::NullScreen;

// Feeds a fixed list of keystrokes to the line editor in an endless loop, so the benchmark can
// read the same line again and again without a real keyboard. FullLine builds the list, wires
// keyboard, key input and display together, and times InputNumbers. The list must not be empty,
// because WaitKeystroke indexes it and takes a remainder by its size.
class LoopKeyboard : public hm::Keyboard {
 public:
  explicit LoopKeyboard(std::vector<hm::Keystroke> keys) : keys_(std::move(keys)) {}
  hm::Keystroke WaitKeystroke() override {
    const hm::Keystroke key = keys_[next_];
    next_ = (next_ + 1) % keys_.size();
    return key;
  }
  std::optional<hm::Keystroke> TryKeystroke() override { return WaitKeystroke(); }

 private:
  std::vector<hm::Keystroke> keys_;
  std::size_t next_ = 0;
};

void FullLine(benchmark::State& state) {
  std::vector<hm::Keystroke> keys;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < hm::kLineCapacity; ++i) keys.push_back({static_cast<std::uint8_t>('0' + i % 10)});
    if (pass == 0) keys.push_back({27});
  }
  // Enter comes last, so a call that stops there has used the list exactly once and next_ is back
  // at 0 for the next iteration.
  keys.push_back({13});
  NullScreen screen;
  auto display = std::make_unique<hm::Display>(screen);
  display->SetScreenMode(9);
  LoopKeyboard keyboard(keys);
  hm::KeyInput keyInput(keyboard);
  hm::LineInput lineInput(*display, keyInput);
  for (auto _ : state) {
    display->LocateCursor(1, 1);
    benchmark::DoNotOptimize(lineInput.InputNumbers({"", true, true, 1}));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(FullLine);

}  // namespace
