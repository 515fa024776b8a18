#pragma once
// Keyboard and time base wrappers that run the host's before-block hook before
// every wait of the program, then wait on the real device. Used by the SDL host
// (the headless host runs its key script at the same places instead).

#include <functional>

#include "platform/Keyboard.hpp"
#include "platform/TimeBase.hpp"
#include "platform/TypeAheadBuffer.hpp"

namespace hm {

// The hook itself; empty means nothing runs.
class BeforeBlock {
 public:
  void Set(std::function<void()> hook) { hook_ = std::move(hook); }
  void operator()() const {
    if (hook_) hook_();
  }

 private:
  std::function<void()> hook_;
};

// The keyboard over the type-ahead buffer: each wait runs the hook, then sleeps
// until a keystroke is there (ProgramClosed once the buffer is closed).
class TypeAheadKeyboard final : public Keyboard {
 public:
  TypeAheadKeyboard(TypeAheadBuffer& buffer, const BeforeBlock& beforeBlock)
      : buffer_(buffer), beforeBlock_(beforeBlock) {}
  Keystroke WaitKeystroke() override {
    beforeBlock_();
    return buffer_.WaitTake();
  }

 private:
  TypeAheadBuffer& buffer_;
  const BeforeBlock& beforeBlock_;
};

// A time base passing everything through, running the hook before each wait.
class HookedTimeBase final : public TimeBase {
 public:
  HookedTimeBase(TimeBase& inner, const BeforeBlock& beforeBlock) : inner_(inner), beforeBlock_(beforeBlock) {}
  void StartFastTicks(TickHandler& handler) override { inner_.StartFastTicks(handler); }
  void StopFastTicks() override { inner_.StopFastTicks(); }
  void SoundDivisor(std::uint16_t divisor) override { inner_.SoundDivisor(divisor); }
  void SpeakerOff() override { inner_.SpeakerOff(); }
  void HoldOffTick() override { inner_.HoldOffTick(); }
  void AllowTick() override { inner_.AllowTick(); }
  void WaitUntil(const std::function<bool()>& condition) override {
    beforeBlock_();  // (the condition is only ever tested by the time base, under its lock)
    inner_.WaitUntil(condition);
  }

 private:
  TimeBase& inner_;
  const BeforeBlock& beforeBlock_;
};

}  // namespace hm
