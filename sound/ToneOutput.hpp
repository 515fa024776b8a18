// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// ToneOutput: the 32-entry note queue and the time-base tick that drains it,
// retuning the tone generator at the start of each phase.
//
// Threads: EnqueueNote, StartToneOutput, StopToneOutput, InitToneOutput,
// WaitForeground, ShutdownToneOutput and RingBell run on the application's
// thread; OnTimeBaseTick runs on the clock's (the audio callback, the timer
// thread, or the application's own in virtual time). The application side
// changes the queue and the phase only with the tick held off; the fields the
// waits test are atomics, so a wait may test them at any moment.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "common/Bell.hpp"
#include "platform/TickClock.hpp"
#include "sound/ToneDevice.hpp"

namespace hm {

struct NoteEntry {
  ToneDivisor divisor;            // tone divisor of the sounding phase (a fraction for equal temperament)
  std::uint32_t soundTicks = 0;   // length of the sounding phase
  std::uint16_t silenceTicks = 0; // silent tail after it
  friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

enum class OutputState : std::uint8_t { Idle, Playing };

inline constexpr std::size_t kNoteQueueSize = 32;
// Fast ticks per ordinary system clock tick (32 x 2048 = 65536 clock periods).
inline constexpr std::uint8_t kFastTicksPerSystemTick = 32;
// A foreground macro returns once the last tone has at most this many ticks left.
inline constexpr std::uint32_t kForegroundEndTicks = 10;
// Byte 7 of the text output: ~800 Hz for ~0.25 s.
inline constexpr NoteEntry kBellEntry{1492, 144, 0};

class ToneOutput : public TickHandler, public Bell {
 public:
  // The tone output drives device, holding the tick off and waiting on clock.
  ToneOutput(TickClock& clock, ToneDevice& device);
  // Stops the fast ticks if they still run, so the device never calls a
  // destroyed handler. Clock and device must outlive the tone output.
  ~ToneOutput() override;
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  // Speaker off, time base at its ordinary rate, queue empty, Idle.
  void InitToneOutput();
  // Waits (asleep, on the clock) while 32 entries wait, then queues the
  // entry, starting the output if it is Idle. soundTicks of any 32-bit value
  // (0 means the tone is skipped); divisors of 36 and less are played as 36.
  // Throws ProgramClosed from the wait.
  void EnqueueNote(ToneDivisor divisor, std::uint32_t soundTicks, std::uint16_t silenceTicks);
  // Fast ticks, rest divisor on, Playing, a lead-in phase of one tick: the
  // first tick takes the first entry. Holds the tick off itself.
  void StartToneOutput();
  void OnTimeBaseTick() override;
  // Speaker off, ordinary rate, Idle; the queue is kept. Holds the tick off itself.
  void StopToneOutput();
  // Returns once queueCount is 0 and the phase in progress has at most 10
  // ticks left (at once when Idle). Throws ProgramClosed.
  void WaitForeground();
  bool IsOutputActive() const;
  // Waits until the output is Idle, then makes sure the speaker is off and the
  // time base at its ordinary rate. Throws ProgramClosed.
  void ShutdownToneOutput();
  // Byte 7 of the text output: queues (1492, 144, 0) without waiting for it to
  // sound (it waits only for a free slot when 32 entries wait).
  void RingBell() override;

  // A held tone. While sustain is on, a note whose sounding phase ends with
  // nothing else queued sounds on, renewed by the tick, without its silent
  // tail: it lasts until EndHeldNote. Off (the default): as described above.
  void SetSustain(bool on);
  // Ends the note that sounds on the next tick, with the speaker-off ramp and
  // no silent tail, and waits for that tick; the queue is emptied, sustain
  // stays as it is. At once when Idle. Throws ProgramClosed.
  void EndHeldNote();

  // Called for every entry as it is queued (for tools that list what a macro queues).
  void SetEntryObserver(std::function<void(const NoteEntry&)> observer);

  // --- observation, for tests and tools (safe from any thread) ---
  std::uint16_t QueueCount() const { return queueCount_.load(std::memory_order_relaxed); }
  OutputState State() const { return outputState_.load(std::memory_order_relaxed); }
  // Ticks left in the phase in progress (valid while Playing).
  std::uint32_t RemainingPhaseTicks() const;
  std::uint8_t SystemTickCountdown() const { return systemTickCountdown_.load(std::memory_order_relaxed); }
  // Ordinary system ticks passed on so far. The time base here is a timer of
  // its own, not the system clock, so passing a tick on has no other effect:
  // the count shows that it happens every 32nd tick while Playing.
  std::uint64_t SystemTicksPassedOn() const { return systemTicksPassedOn_.load(std::memory_order_relaxed); }

 private:
  void StartLocked();
  void StopLocked();
  void AdvancePhase();
  bool RenewHeldNote();
  void LoadPhase(std::uint32_t ticks);
  bool ForegroundDone() const;

  TickClock& clock_;
  ToneDevice& device_;
  std::array<NoteEntry, kNoteQueueSize> queue_{};
  std::atomic<std::uint16_t> queueCount_{0};  // entries waiting, 0-32
  std::uint8_t readIndex_ = 0;                // written only by the tick
  std::uint8_t writeIndex_ = 0;               // written only by EnqueueNote
  std::atomic<OutputState> outputState_{OutputState::Idle};
  // phaseTicks as its two 16-bit words: a low word of 0 counts as 65536 (it wraps on the next tick).
  std::atomic<std::uint16_t> phaseTicksLow_{0};
  std::atomic<std::uint16_t> phaseTicksHigh_{0};
  std::uint16_t pendingSilenceTicks_ = 0;
  std::atomic<bool> sustain_{false};
  std::atomic<bool> endRequested_{false};
  bool soundingPhase_ = false;       // the tick's: the phase in progress is a note's sound
  std::uint32_t soundingTicks_ = 0;  // the tick's: that phase's length
  std::atomic<std::uint8_t> systemTickCountdown_{kFastTicksPerSystemTick};
  std::atomic<std::uint64_t> systemTicksPassedOn_{0};
  std::function<void(const NoteEntry&)> observer_;
};

}  // namespace hm
