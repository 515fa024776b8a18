// SPDX-License-Identifier: GPL-2.0-or-later
// Any byte string either queues entries or raises error 5, and always ends:
// never a crash, a hang or another exception. Background mode ("MB" first), so
// only a full queue makes the interpreter wait; the time base below runs ticks
// (without sound, which would only slow the fuzzer down) to end such waits. A
// few variables let the "X" and "=" forms be reached: the fuzzer finds their
// references among the bytes (handles 0-2).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/RunTimeError.hpp"
#include "sound/MusicMacro.hpp"
#include "platform/TickClock.hpp"
#include "sound/ToneDevice.hpp"
#include "sound/ToneOutput.hpp"

namespace {

// Ticks on demand, as fast as they can run; a wait that no tick can end traps.
class TicksOnly final : public hm::TickClock, public hm::ToneDevice {
 public:
  void StartFastTicks(hm::TickHandler& handler) override { handler_ = &handler; }
  void StopFastTicks() override { handler_ = nullptr; }
  void SoundDivisor(hm::ToneDivisor) override {}
  void SpeakerOff() override {}
  void HoldOffTick() override { ++held_; }
  void AllowTick() override { --held_; }
  void WaitUntil(const std::function<bool()>& condition) override {
    while (!condition()) {
      if (!handler_ || held_ > 0) __builtin_trap();
      handler_->OnTimeBaseTick();
    }
  }

 private:
  hm::TickHandler* handler_ = nullptr;
  int held_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hm;
  TicksOnly time;
  ToneOutput tone(time, time);
  MusicMacro music(tone);
  tone.InitToneOutput();
  music.ResetMusicSettings();
  MacroVariables variables;
  variables.AddString("CDE");
  variables.AddString(std::string("O2X\3\0\0\0\0", 8));  // plays the first
  variables.AddString(std::string("X\3\2\0\0\0", 6));    // plays itself
  variables.AddNumber(4);
  variables.AddNumber(-2.5L);
  variables.AddNumber(1e30L);

  std::string text = "MB";
  text.append(reinterpret_cast<const char*>(data), size);
  try {
    music.PlayMacro(text, &variables);
  } catch (const RunTimeError& error) {
    if (error.Number() != kIllegalFunctionCall) __builtin_trap();
  }
  if (music.Settings().nestingDepth != 0) __builtin_trap();
  if (tone.QueueCount() > kNoteQueueSize) __builtin_trap();
  // Nothing queued is lost: the output plays everything before it stops.
  tone.ShutdownToneOutput();
  if (tone.QueueCount() != 0 || tone.IsOutputActive()) __builtin_trap();
  return 0;
}
