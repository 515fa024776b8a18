#include "sound/ToneGenerator.hpp"

#include <algorithm>

namespace hm {

ToneGenerator::ToneGenerator(BandLimitedSteps& steps, std::uint32_t sampleRate, std::uint32_t rampSamples)
    : steps_(steps), unitsPerClock_(sampleRate), rampSteps_(std::max<std::uint32_t>(rampSamples, 1)) {
  SetVolume(0, 25);
}

void ToneGenerator::SoundDivisor(std::uint64_t now, std::uint16_t divisor) {
  const bool wasAudible = Audible();
  const bool switchedOn = !speakerOn_;
  const std::uint16_t oldDivisor = divisor_;
  divisor_ = divisor;
  speakerOn_ = true;
  Update(now, wasAudible, oldDivisor, switchedOn);
}

void ToneGenerator::SpeakerOff(std::uint64_t now) {
  const bool wasAudible = Audible();
  speakerOn_ = false;
  Update(now, wasAudible, divisor_, true);
}

void ToneGenerator::SetVolume(std::uint64_t now, int volume) {
  amplitude_ = kFullScaleAmplitude * std::clamp(volume, 0, 100) / 100;
  SetLevel(now);
}

void ToneGenerator::Update(std::uint64_t now, bool wasAudible, std::uint16_t oldDivisor, bool speakerSwitched) {
  if (Audible()) {
    if (!wasAudible || divisor_ != oldDivisor || sign_ == 0) {
      // The wave (re)starts with its high half right now.
      highUnits_ = ((divisor_ + 1u) / 2u) * unitsPerClock_;
      lowUnits_ = (divisor_ / 2u) * unitsPerClock_;
      sign_ = +1;
      nextEdge_ = now + highUnits_;
    }
    envelopeTarget_ = rampSteps_;
  } else {
    envelopeTarget_ = 0;  // the wave goes on at its divisor while it fades
  }
  if (!speakerSwitched && envelope_ != envelopeTarget_) {
    // A note starts or ends on its tick: the tone goes to or from the rest divisor
    // with the speaker on, and its edge sits exactly there, like any edge of the wave.
    envelope_ = envelopeTarget_;
    if (envelope_ == 0) sign_ = 0;
  }
  if (envelope_ != envelopeTarget_) {
    nextRampStep_ = now;
    RunEvent();  // the first ramp step falls on the change itself (the only one without a ramp)
  }
  SetLevel(now);
}

std::uint64_t ToneGenerator::NextEventUnits() const {
  const std::uint64_t edge = sign_ != 0 ? nextEdge_ : kNever;
  const std::uint64_t ramp = envelope_ != envelopeTarget_ ? nextRampStep_ : kNever;
  return std::min(edge, ramp);
}

void ToneGenerator::RunEvent() {
  const bool ramping = envelope_ != envelopeTarget_;
  if (ramping && (sign_ == 0 || nextRampStep_ <= nextEdge_)) {
    const std::uint64_t now = nextRampStep_;
    envelope_ += envelope_ < envelopeTarget_ ? 1 : -1;
    nextRampStep_ += kUnitsPerSample;
    if (envelope_ == 0) sign_ = 0;  // faded out: the wave stops
    SetLevel(now);
    return;
  }
  if (sign_ == 0) return;
  const std::uint64_t now = nextEdge_;
  sign_ = -sign_;
  nextEdge_ += sign_ > 0 ? highUnits_ : lowUnits_;
  SetLevel(now);
}

void ToneGenerator::SetLevel(std::uint64_t now) {
  const std::int64_t magnitude = std::int64_t{amplitude_} * envelope_ / rampSteps_;
  const auto level = static_cast<std::int32_t>(sign_ * magnitude);
  if (level == level_) return;
  steps_.AddStep(now, level - level_);
  level_ = level;
}

}  // namespace hm
