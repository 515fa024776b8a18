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
  ticks_.Start(now_);
}

void SoundEngine::StopFastTicks() {
  ticks_.Stop();
  handler_ = nullptr;
}

void SoundEngine::SoundDivisor(ToneDivisor divisor) {
  if (!silenced_) generator_.SoundDivisor(now_, divisor);
}
void SoundEngine::SpeakerOff() { generator_.SpeakerOff(now_); }
void SoundEngine::SetVolume(int volume) { generator_.SetVolume(now_, volume); }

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
  for (;;) {
    const std::uint64_t tick = ticks_.NextTickUnits();
    const std::uint64_t edge = generator_.NextEventUnits();
    if (std::min(tick, edge) >= endUnits) return;
    if (tick <= edge) {  // a tick goes first: what it changes replaces an edge at the same time
      now_ = tick;
      ticks_.TakeTick();
      ++tickCount_;
      handler_->OnTimeBaseTick();
    } else {
      now_ = edge;
      generator_.RunEvent();
    }
  }
}

std::size_t SoundEngine::FramesUntilNextTick() const {
  if (!ticks_.Running()) return 0;
  const std::uint64_t tickSample = ticks_.NextTickUnits() / kUnitsPerSample;
  return static_cast<std::size_t>(tickSample + 1 - kLookaheadSamples - steps_.EmittedSamples());
}

}  // namespace hm
