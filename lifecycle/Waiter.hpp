// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's one waiter. The services wait through it (the tone output on
// its clock side, the keystroke input on its keyboard side, the listening
// tuner on its sound input side), and before the program sleeps it shows what
// has been drawn, so the screen is up to date whenever the program stops to
// wait.

#include <functional>
#include <stdexcept>

#include "display/Display.hpp"
#include "platform/Keyboard.hpp"
#include "platform/SoundInput.hpp"
#include "platform/TickClock.hpp"

namespace hm {

class Waiter final : public TickClock, public Keyboard, public SoundInput {
 public:
  // input may be null: a host without sound input.
  Waiter(TickClock& clock, Keyboard& keyboard, SoundInput* input = nullptr)
      : clock_(clock), keyboard_(keyboard), input_(input) {}

  // What is shown before each wait; none until set.
  void ShowBeforeWaits(Display* display) { display_ = display; }

  void HoldOffTick() override { clock_.HoldOffTick(); }
  void AllowTick() override { clock_.AllowTick(); }
  void WaitUntil(const std::function<bool()>& condition) override {
    Show();
    clock_.WaitUntil(condition);
  }
  Keystroke WaitKeystroke() override {
    Show();
    return keyboard_.WaitKeystroke();
  }
  // Not a wait: nothing is shown.
  std::optional<Keystroke> TryKeystroke() override { return keyboard_.TryKeystroke(); }

  // The two members below need the host's sound input (std::logic_error
  // when it gives none).
  std::uint32_t SampleRate() const override { return Input().SampleRate(); }
  std::string FaultToShow() const override { return Input().FaultToShow(); }
  std::size_t ReadBlock(std::span<float> samples) override {
    SoundInput& input = Input();
    Show();
    return input.ReadBlock(samples);
  }

 private:
  void Show() {
    if (display_) display_->Present();
  }
  SoundInput& Input() const {
    if (!input_) throw std::logic_error("this host gives no sound input");
    return *input_;
  }

  TickClock& clock_;
  Keyboard& keyboard_;
  SoundInput* input_;
  Display* display_ = nullptr;
};

}  // namespace hm
