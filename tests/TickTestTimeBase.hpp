#pragma once
// A time base for tests: no sound and no clock, only tick numbers. Ticks run
// inside WaitUntil (or RunTicks); every call that changes the time base or the
// tone generator is logged with the number of the tick it happened on (0 before
// the first tick), and flagged if it came neither from inside a tick nor with
// the tick held off.

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/TimeBase.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {
// Readable entries in test failures.
inline void PrintTo(const NoteEntry& e, std::ostream* os) {
  *os << "(" << e.divisor << ", " << e.soundTicks << ", " << e.silenceTicks << ")";
}
}  // namespace hm

namespace hm::test {

class TickTestTimeBase final : public TimeBase {
 public:
  enum class Kind { Start, Stop, Divisor, Off };
  struct Event {
    std::uint64_t tick;
    Kind kind;
    std::uint16_t divisor;  // for Divisor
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
  void SoundDivisor(std::uint16_t divisor) override { Log(Kind::Divisor, divisor); }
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
  void Log(Kind kind, std::uint16_t divisor) {
    if (!inTick_ && holdDepth_ == 0) ++unguarded_;
    events_.push_back(Event{tick_, kind, divisor});
  }

  TickHandler* handler_ = nullptr;
  std::uint64_t tick_ = 0;
  int holdDepth_ = 0;
  bool inTick_ = false;
  int waits_ = 0;
  int unguarded_ = 0;
  std::vector<Event> events_;
};

}  // namespace hm::test
