/*
 * Lets time pass by rendering sound: Advance renders frames, and the ticks run inside that
 * rendering. RunUntil and WaitUntil step from tick to tick, testing their condition after each;
 * the first stops at a deadline, the second throws when the wait cannot end or exceeds its limit.
 */
#include "platform/headless/VirtualTimeBase.hpp"

#include <algorithm>
#include <stdexcept>

namespace hm {

VirtualTimeBase::VirtualTimeBase(const VirtualTimeOptions& options)
    : engine_(SoundSettings{options.sampleRate, options.volume}),
      waitLimitSamples_(std::uint64_t{options.waitLimitSeconds} * options.sampleRate) {
  if (options.wavPath) wav_ = std::make_unique<WavWriter>(*options.wavPath, options.sampleRate);
}

// Finish may have been called already, so WavWriter::Finish has to bear a second call.
VirtualTimeBase::~VirtualTimeBase() { Finish(); }

bool VirtualTimeBase::Finish() { return wav_ ? wav_->Finish() : true; }

void VirtualTimeBase::Advance(std::uint64_t frames) {
  while (frames > 0) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, scratch_.size()));
    // Without a sound file the engine still renders, into nothing, because the ticks depend on it.
    engine_.Render(wav_ ? scratch_.data() : nullptr, count);
    if (wav_) wav_->Write(scratch_.data(), count);
    frames -= count;
  }
}

bool VirtualTimeBase::RunUntil(const std::function<bool()>& condition, std::uint64_t deadlineSample) {
  if (holdDepth_ > 0) throw std::logic_error("virtual time cannot pass while the tick is held off");
  if (condition()) return true;
  while (NowSamples() < deadlineSample) {
    const std::uint64_t untilTick = engine_.FramesUntilNextTick();
    const std::uint64_t left = deadlineSample - NowSamples();
    // With 100 frames left, a tick 150 away is not reached, but one exactly 100 away still runs.
    if (untilTick == 0 || untilTick > left) {
      Advance(left);  // no tick before the deadline
      break;
    }
    Advance(untilTick);  // runs exactly one tick, at the end of these frames
    if (condition()) return true;
  }
  return condition();
}

void VirtualTimeBase::WaitUntil(const std::function<bool()>& condition) {
  if (condition()) return;
  if (holdDepth_ > 0) throw std::logic_error("a wait with the tick held off would never end");
  if (beforeWait_) beforeWait_(condition);
  // Taken after beforeWait_, so time that passes in there does not count against the limit.
  const std::uint64_t limit = NowSamples() + waitLimitSamples_;
  while (!condition()) {
    // Checked on each round, since a tick may itself stop the ticks.
    if (!engine_.FastTicksRunning()) throw std::logic_error("a wait for the tone output with no ticks running would never end");
    if (NowSamples() >= limit) throw std::logic_error("a wait for the tone output did not end within the wait limit");
    Advance(engine_.FramesUntilNextTick());
  }
}

}  // namespace hm
