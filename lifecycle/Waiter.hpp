#pragma once
// The program's one waiter. The services wait through it (the tone output on
// its clock side, the keystroke input on its keyboard side), and before the
// program sleeps it shows what has been drawn, so the screen is up to date
// whenever the program stops to wait.

#include <functional>

#include "display/Display.hpp"
#include "platform/Keyboard.hpp"
#include "platform/TickClock.hpp"

namespace hm {

class Waiter final : public TickClock, public Keyboard {
 public:
  Waiter(TickClock& clock, Keyboard& keyboard) : clock_(clock), keyboard_(keyboard) {}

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

 private:
  void Show() {
    if (display_) display_->Present();
  }

  TickClock& clock_;
  Keyboard& keyboard_;
  Display* display_ = nullptr;
};

}  // namespace hm
