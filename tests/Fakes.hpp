// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The test doubles of the program's devices: screens, keyboards, clocks and a
// console that record what the program does with them instead of doing it.

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/RunTimeError.hpp"
#include "platform/Console.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Screen.hpp"
#include "platform/TickClock.hpp"
#include "sound/ToneDevice.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {
// Readable entries in test failures.
inline void PrintTo(const NoteEntry& e, std::ostream* os) {
  *os << "(" << e.divisor.whole << "+" << e.divisor.fraction << "/65536, " << e.soundTicks << ", " << e.silenceTicks << ")";
}
}  // namespace hm

namespace hm::test {

// --- consoles -------------------------------------------------------------------

// Keeps what the program writes to the terminal and to standard error.
class RecordingConsole final : public Console {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  void WriteErrorLine(std::string_view line) override { errors.emplace_back(line); }
  bool ErrorsShowWithText() const override { return false; }
  void Finish() override {}

  std::string text;
  std::vector<std::string> errors;
};

// --- clocks and tone devices ---------------------------------------------------

// No sound and no time, only tick numbers. Ticks run inside WaitUntil (or
// RunTicks); every device call is logged with the number of the tick it
// happened on (0 before the first tick), and flagged if it came neither from
// inside a tick nor with the tick held off.
class TickTestClock final : public TickClock, public ToneDevice {
 public:
  enum class Kind { Start, Stop, Divisor, Off };
  struct Event {
    std::uint64_t tick;
    Kind kind;
    std::uint16_t divisor;  // for Divisor
    std::uint16_t fraction = 0;  // for Divisor: 65536ths of a period
    friend bool operator==(const Event&, const Event&) = default;
  };

  void StartFastTicks(TickHandler& handler) override {
    handler_ = &handler;
    Log(Kind::Start, 0);
  }
  void StopFastTicks() override {
    if (handler_) Log(Kind::Stop, 0);
    handler_ = nullptr;
  }
  void SoundDivisor(ToneDivisor divisor) override { Log(Kind::Divisor, divisor.whole, divisor.fraction); }
  void SpeakerOff() override { Log(Kind::Off, 0); }
  void HoldOffTick() override { ++holdDepth_; }
  void AllowTick() override { --holdDepth_; }

  void WaitUntil(const std::function<bool()>& condition) override {
    ++waits_;
    if (holdDepth_ > 0) throw std::logic_error("wait with the tick held off");
    while (!condition()) {
      if (!handler_) throw std::logic_error("wait with no ticks running");
      RunTicks(1);
    }
  }

  // Runs n ticks (fewer if the fast ticks stop).
  void RunTicks(std::uint64_t n) {
    for (; n > 0 && handler_; --n) {
      ++tick_;
      inTick_ = true;
      handler_->OnTimeBaseTick();
      inTick_ = false;
    }
  }
  // Runs ticks until condition() holds; the tick it held on.
  std::uint64_t RunUntil(const std::function<bool()>& condition) {
    WaitUntil(condition);
    return tick_;
  }

  bool Fast() const { return handler_ != nullptr; }
  std::uint64_t Tick() const { return tick_; }
  int Waits() const { return waits_; }
  const std::vector<Event>& Events() const { return events_; }
  // Calls made outside a tick with the tick not held off.
  int Unguarded() const { return unguarded_; }
  // The tone generator's divisor changes only.
  std::vector<Event> DivisorEvents() const {
    std::vector<Event> out;
    for (const Event& e : events_)
      if (e.kind == Kind::Divisor || e.kind == Kind::Off) out.push_back(e);
    return out;
  }

 private:
  void Log(Kind kind, std::uint16_t divisor, std::uint16_t fraction = 0) {
    if (!inTick_ && holdDepth_ == 0) ++unguarded_;
    events_.push_back(Event{tick_, kind, divisor, fraction});
  }

  TickHandler* handler_ = nullptr;
  std::uint64_t tick_ = 0;
  int holdDepth_ = 0;
  bool inTick_ = false;
  int waits_ = 0;
  int unguarded_ = 0;
  std::vector<Event> events_;
};

// Runs ticks only while the program waits, one after another, and keeps the
// tone generator's last divisor (0: speaker off).
class StepClock final : public TickClock, public ToneDevice {
 public:
  void StartFastTicks(TickHandler& handler) override { handler_ = &handler; }
  void StopFastTicks() override { handler_ = nullptr; }
  void SoundDivisor(ToneDivisor divisor) override { divisor_ = divisor.whole; }
  void SpeakerOff() override { divisor_ = 0; }
  void HoldOffTick() override {}
  void AllowTick() override {}
  void WaitUntil(const std::function<bool()>& condition) override {
    while (!condition()) {
      if (!handler_ || ticks_ > 10'000'000) {
        ADD_FAILURE() << "a wait that never ends";
        throw ProgramClosed();
      }
      handler_->OnTimeBaseTick();
      ++ticks_;
    }
  }
  std::uint64_t ticks_ = 0;
  std::uint16_t divisor_ = 0;
  TickHandler* handler_ = nullptr;
};

// --- screens ----------------------------------------------------------------------

// Logs mode switches into a shared event list and keeps the last picture shown.
class RecordingScreen final : public Screen {
 public:
  explicit RecordingScreen(std::vector<std::string>& log) : events(log) {}
  bool EnterMode9() override {
    events.push_back("mode 9");
    return offersMode9;
  }
  void Show(const Picture& picture, const Palette&) override { shown = picture; }
  void ReturnToTextMode() override { events.push_back("text mode"); }
  bool offersMode9 = true;
  Picture shown;
  std::vector<std::string>& events;
};

// --- keyboards --------------------------------------------------------------------

// The host has gone away: every wait for a key ends the program.
class ClosedKeyboard final : public Keyboard {
 public:
  Keystroke WaitKeystroke() override { throw ProgramClosed(); }
  std::optional<Keystroke> TryKeystroke() override { throw ProgramClosed(); }
};

// Must not be asked for a key.
class UntouchableKeyboard final : public Keyboard {
 public:
  Keystroke WaitKeystroke() override {
    ADD_FAILURE() << "the keyboard was read";
    throw ProgramClosed();
  }
  std::optional<Keystroke> TryKeystroke() override { return WaitKeystroke(); }
};

// Delivers a fixed list of keystrokes; onWait runs each time the program waits for
// a key, with the number of keys taken so far. Running out ends the program, so a
// test that forgets its Enter fails instead of hanging.
class ScriptedKeyboard final : public Keyboard {
 public:
  void Add(Keystroke keystroke) { keys_.push_back(keystroke); }
  void Type(std::string_view text) {
    for (const char byte : text) Add({static_cast<std::uint8_t>(byte), KeyId::Character});
  }
  Keystroke WaitKeystroke() override {
    if (onWait) onWait(taken_);
    if (taken_ == keys_.size()) throw ProgramClosed();
    return keys_[taken_++];
  }
  // The next key of the list, without the wait's hook; nothing once they are all taken.
  std::optional<Keystroke> TryKeystroke() override {
    if (taken_ == keys_.size()) return std::nullopt;
    return keys_[taken_++];
  }
  std::size_t Taken() const { return taken_; }

  std::function<void(std::size_t taken)> onWait;

 private:
  std::vector<Keystroke> keys_;
  std::size_t taken_ = 0;
};

}  // namespace hm::test
