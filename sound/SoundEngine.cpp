// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/SoundEngine.hpp"

#include <algorithm>

namespace hm {

SoundEngine::SoundEngine(const SoundSettings& settings)
    : sampleRate_(settings.sampleRate),
      generator_(steps_, settings.sampleRate,
                 static_cast<std::uint32_t>(std::uint64_t{settings.sampleRate} * settings.rampMicroseconds / 1'000'000)),
      ticks_(settings.sampleRate),
      // The first kLookaheadSamples samples come before anything can happen.
      now_(std::uint64_t{kLookaheadSamples} * kUnitsPerSample) {
  generator_.SetVolume(now_, settings.volume);
}

void SoundEngine::StartFastTicks(TickHandler& handler) {
  if (silenced_) return;
  handler_ = &handler;
  std::uint64_t start = now_;
  if (startsAtNextBuffer_ && !rendering_) {
    // Back to the next buffer's first sample, but never so far that the first
    // tick (one period on) would fall before now_.
    const std::uint64_t period = std::uint64_t{kClocksPerTick} * sampleRate_;
    start -= std::min<std::uint64_t>(std::uint64_t{kLookaheadSamples} * kUnitsPerSample, period);
  }
  ticks_.Start(start);
}

void SoundEngine::StopFastTicks() {
  ticks_.Stop();
  handler_ = nullptr;
}

void SoundEngine::SoundDivisor(ToneDivisor divisor) {
  if (silenced_) return;
  generator_.SoundDivisor(now_, divisor);
  Touched();
}
void SoundEngine::SpeakerOff() {
  generator_.SpeakerOff(now_);
  Touched();
}
void SoundEngine::SetVolume(int volume) {
  generator_.SetVolume(now_, volume);
  Touched();
}

bool SoundEngine::Idle() const {
  return !ticks_.Running() && !generator_.Running() && steps_.EmittedSamples() >= quietFromSample_;
}

void SoundEngine::Silence() {
  silenced_ = true;
  StopFastTicks();
  SpeakerOff();
}

void SoundEngine::Render(std::int16_t* out, std::size_t frames) {
  while (frames > 0) {
    const std::size_t count = std::min(frames, BandLimitedSteps::kMaxEmit);
    const std::uint64_t end = (steps_.EmittedSamples() + count + kLookaheadSamples) * kUnitsPerSample;
    RunEventsBefore(end);
    now_ = end;
    steps_.Emit(out, count);
    if (out) out += count;
    frames -= count;
  }
}

void SoundEngine::RunEventsBefore(std::uint64_t endUnits) {
  rendering_ = true;
  for (;;) {
    // The edges before the next tick: a tick goes first, and what it changes
    // replaces an edge at the same time.
    const std::uint64_t tick = ticks_.NextTickUnits();
    const std::uint64_t last = generator_.RunEventsBefore(std::min(tick, endUnits));
    if (last != 0) {
      now_ = last;
      Touched();
    }
    if (tick >= endUnits) break;
    now_ = tick;
    ticks_.TakeTick();
    ++tickCount_;
    handler_->OnTimeBaseTick();
  }
  rendering_ = false;
}

std::size_t SoundEngine::FramesUntilNextTick() const {
  if (!ticks_.Running()) return 0;
  const std::uint64_t tickSample = ticks_.NextTickUnits() / kUnitsPerSample;
  return static_cast<std::size_t>(tickSample + 1 - kLookaheadSamples - steps_.EmittedSamples());
}

}  // namespace hm
