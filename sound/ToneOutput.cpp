// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/ToneOutput.hpp"

#include <utility>

namespace hm {
namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

ToneOutput::ToneOutput(TickClock& clock, ToneDevice& device) : clock_(clock), device_(device) {}

ToneOutput::~ToneOutput() {
  TickHold hold(clock_);
  if (State() == OutputState::Playing) StopLocked();
}

void ToneOutput::InitToneOutput() {
  TickHold hold(clock_);
  device_.SpeakerOff();
  device_.StopFastTicks();
  queueCount_.store(0, kRelaxed);
  readIndex_ = 0;
  writeIndex_ = 0;
  phaseTicksLow_.store(0, kRelaxed);
  phaseTicksHigh_.store(0, kRelaxed);
  pendingSilenceTicks_ = 0;
  systemTickCountdown_.store(kFastTicksPerSystemTick, kRelaxed);
  outputState_.store(OutputState::Idle, kRelaxed);
}

void ToneOutput::EnqueueNote(ToneDivisor divisor, std::uint32_t soundTicks, std::uint16_t silenceTicks) {
  if (QueueCount() == kNoteQueueSize && State() != OutputState::Playing) {
    // A full queue left behind by a stop would never drain: play it.
    TickHold hold(clock_);
    StartLocked();
  }
  clock_.WaitUntil([this] { return QueueCount() < kNoteQueueSize; });
  const NoteEntry entry{divisor, soundTicks, silenceTicks};
  {
    TickHold hold(clock_);
    queueCount_.store(static_cast<std::uint16_t>(QueueCount() + 1), kRelaxed);
    queue_[writeIndex_] = entry;
    writeIndex_ = static_cast<std::uint8_t>((writeIndex_ + 1) % kNoteQueueSize);
    if (State() != OutputState::Playing) StartLocked();
  }
  if (observer_) observer_(entry);
}

void ToneOutput::StartToneOutput() {
  TickHold hold(clock_);
  StartLocked();
}

void ToneOutput::StartLocked() {
  device_.StartFastTicks(*this);
  device_.SoundDivisor(kRestDivisor);
  outputState_.store(OutputState::Playing, kRelaxed);
  systemTickCountdown_.store(kFastTicksPerSystemTick, kRelaxed);
  LoadPhase(1);  // the lead-in: the first tick takes the first entry
  pendingSilenceTicks_ = 0;
  soundingPhase_ = false;
  endRequested_.store(false, kRelaxed);
}

void ToneOutput::StopToneOutput() {
  TickHold hold(clock_);
  StopLocked();
}

void ToneOutput::StopLocked() {
  device_.SpeakerOff();
  device_.StopFastTicks();  // the time base's own ordinary tick goes on without us
  outputState_.store(OutputState::Idle, kRelaxed);
}

void ToneOutput::OnTimeBaseTick() {
  if (endRequested_.load(kRelaxed)) {  // a held note ends on this tick
    endRequested_.store(false, kRelaxed);
    queueCount_.store(0, kRelaxed);
    readIndex_ = writeIndex_;
    StopLocked();
    return;
  }
  const auto low = static_cast<std::uint16_t>(phaseTicksLow_.load(kRelaxed) - 1);  // 0 wraps to 65535
  phaseTicksLow_.store(low, kRelaxed);
  if (low == 0) AdvancePhase();

  auto countdown = static_cast<std::uint8_t>(systemTickCountdown_.load(kRelaxed) - 1);
  if (countdown == 0) {
    countdown = kFastTicksPerSystemTick;
    systemTicksPassedOn_.fetch_add(1, kRelaxed);  // no system clock to pass it to: only counted
  }
  systemTickCountdown_.store(countdown, kRelaxed);
}

void ToneOutput::AdvancePhase() {
  for (;;) {
    const std::uint16_t high = phaseTicksHigh_.load(kRelaxed);
    if (high > 0) {  // the low word goes on from 0: 65536 more ticks
      phaseTicksHigh_.store(static_cast<std::uint16_t>(high - 1), kRelaxed);
      return;
    }
    if (RenewHeldNote()) return;
    if (pendingSilenceTicks_ > 0) {  // the silent tail begins
      soundingPhase_ = false;
      LoadPhase(pendingSilenceTicks_);
      pendingSilenceTicks_ = 0;
      device_.SoundDivisor(kRestDivisor);
      return;
    }
    const std::uint16_t count = QueueCount();
    if (count == 0) {  // run dry: this very tick goes on to the system clock
      systemTickCountdown_.store(1, kRelaxed);
      StopLocked();
      return;
    }
    const NoteEntry entry = queue_[readIndex_];
    readIndex_ = static_cast<std::uint8_t>((readIndex_ + 1) % kNoteQueueSize);
    queueCount_.store(static_cast<std::uint16_t>(count - 1), kRelaxed);
    pendingSilenceTicks_ = entry.silenceTicks;
    if (entry.soundTicks == 0) continue;  // no tone at all: its tail, or the next entry, starts on this tick
    LoadPhase(entry.soundTicks);
    soundingPhase_ = true;
    soundingTicks_ = entry.soundTicks;
    device_.SoundDivisor(entry.divisor.whole <= kRestDivisor ? ToneDivisor{kRestDivisor} : entry.divisor);
    return;
  }
}

bool ToneOutput::RenewHeldNote() {
  // The tone goes on at its divisor: only its phase is loaded again.
  if (!sustain_.load(kRelaxed) || !soundingPhase_ || QueueCount() != 0) return false;
  LoadPhase(soundingTicks_);
  return true;
}

void ToneOutput::LoadPhase(std::uint32_t ticks) {
  // ticks > 0. A low word of 0 already stands for 65536 ticks, one unit of the
  // high word, so that unit is not counted twice.
  const auto low = static_cast<std::uint16_t>(ticks & 0xFFFF);
  auto high = static_cast<std::uint16_t>(ticks >> 16);
  if (low == 0) --high;
  phaseTicksLow_.store(low, kRelaxed);
  phaseTicksHigh_.store(high, kRelaxed);
}

std::uint32_t ToneOutput::RemainingPhaseTicks() const {
  const std::uint32_t low = phaseTicksLow_.load(kRelaxed);
  const std::uint32_t high = phaseTicksHigh_.load(kRelaxed);
  return (low == 0 ? 0x10000u : low) + (high << 16);
}

bool ToneOutput::ForegroundDone() const {
  if (State() != OutputState::Playing) return true;
  return QueueCount() == 0 && RemainingPhaseTicks() <= kForegroundEndTicks;
}

void ToneOutput::WaitForeground() {
  clock_.WaitUntil([this] { return ForegroundDone(); });
}

bool ToneOutput::IsOutputActive() const { return State() != OutputState::Idle; }

void ToneOutput::ShutdownToneOutput() {
  sustain_.store(false, kRelaxed);  // a held note ends with its phase
  clock_.WaitUntil([this] { return State() != OutputState::Playing; });
  TickHold hold(clock_);
  device_.SpeakerOff();
  device_.StopFastTicks();
}

void ToneOutput::RingBell() { EnqueueNote(kBellEntry.divisor, kBellEntry.soundTicks, kBellEntry.silenceTicks); }

void ToneOutput::SetSustain(bool on) { sustain_.store(on, kRelaxed); }

void ToneOutput::EndHeldNote() {
  if (State() != OutputState::Playing) return;
  {
    TickHold hold(clock_);
    endRequested_.store(true, kRelaxed);
  }
  clock_.WaitUntil([this] { return State() != OutputState::Playing; });
}

void ToneOutput::SetEntryObserver(std::function<void(const NoteEntry&)> observer) { observer_ = std::move(observer); }

}  // namespace hm
