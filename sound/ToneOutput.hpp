#pragma once
// ToneOutput: the 32-entry note queue and the time-base tick that drains it,
// retuning the tone generator at the start of each phase. (Public API fixed;
// the implementation owns everything below "private".)

#include <cstdint>
#include <functional>

#include "display/Display.hpp"
#include "platform/TimeBase.hpp"

namespace hm {

struct NoteEntry {
  std::uint16_t divisor = 0;      // tone divisor of the sounding phase
  std::uint32_t soundTicks = 0;   // length of the sounding phase
  std::uint16_t silenceTicks = 0; // silent tail after it
  friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

class ToneOutput : public TickHandler, public Bell {
 public:
  explicit ToneOutput(TimeBase& timeBase);

  void InitToneOutput();
  // Waits while 32 entries wait, then queues the entry (starting the output if idle).
  void EnqueueNote(std::uint16_t divisor, std::uint32_t soundTicks, std::uint16_t silenceTicks);
  void StartToneOutput();
  void OnTimeBaseTick() override;
  void StopToneOutput();
  // Returns once queueCount is 0 and the phase in progress has at most 10 ticks left.
  void WaitForeground();
  bool IsOutputActive() const;
  // Waits until the output is Idle, then makes sure the speaker is off.
  void ShutdownToneOutput();
  // Byte 7 of the text output: queues (1492, 144, 0) without waiting for it.
  void RingBell() override;

  // Called for every entry as it is queued (for tools that list what a macro queues).
  void SetEntryObserver(std::function<void(const NoteEntry&)> observer);
};

}  // namespace hm
