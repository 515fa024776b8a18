// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/ToneGenerator.hpp"

#include <algorithm>

namespace hm {
namespace {
__extension__ typedef unsigned __int128 Unsigned128;  // GCC and Clang both have it
}  // namespace

ToneGenerator::ToneGenerator(BandLimitedSteps& steps, std::uint32_t sampleRate, std::uint32_t rampSamples)
    : steps_(steps), unitsPerClock_(sampleRate), rampSteps_(std::max<std::uint32_t>(rampSamples, 1)) {
  SetVolume(0, 25);
}

void ToneGenerator::SoundDivisor(std::uint64_t now, ToneDivisor divisor) {
  const bool wasAudible = Audible();
  const bool switchedOn = !speakerOn_;
  const ToneDivisor oldDivisor = divisor_;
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
  UpdateMagnitude();
  SetLevel(now);
}

void ToneGenerator::StartWave(std::uint64_t now) {
  steadyValid_ = false;
  // The wave (re)starts with its high half right now.
  highUnits_ = ((divisor_.whole + 1u) / 2u) * unitsPerClock_;
  lowUnits_ = (divisor_.whole / 2u) * unitsPerClock_;
  waveStart_ = now;
  edges_ = 0;
  sign_ = +1;
  nextEdge_ = divisor_.fraction == 0 ? now + highUnits_ : now + EdgeOffset(1);
}

std::uint64_t ToneGenerator::EdgeOffset(std::uint64_t k) const {
  // k x (divisor x 65536) x R / (2 x 65536): a product that can outgrow 64 bits
  // after hours, so it is formed in 128.
  const Unsigned128 product = static_cast<Unsigned128>(k) * divisor_.Fixed() * unitsPerClock_;
  return static_cast<std::uint64_t>(product >> 17);
}

void ToneGenerator::Update(std::uint64_t now, bool wasAudible, ToneDivisor oldDivisor, bool speakerSwitched) {
  if (Audible()) {
    if (!wasAudible || divisor_ != oldDivisor || sign_ == 0) StartWave(now);
    envelopeTarget_ = rampSteps_;
  } else {
    envelopeTarget_ = 0;  // the wave goes on at its divisor while it fades
  }
  if (!speakerSwitched && envelope_ != envelopeTarget_) {
    // A note starts or ends on its tick: the tone goes to or from the rest divisor
    // with the speaker on, and its edge sits exactly there, like any edge of the wave.
    envelope_ = envelopeTarget_;
    UpdateMagnitude();
    if (envelope_ == 0) sign_ = 0;
  }
  if (envelope_ != envelopeTarget_) {
    nextRampStep_ = now;
    RunEvent();  // the first ramp step falls on the change itself (the only one without a ramp)
  }
  SetLevel(now);
}

void ToneGenerator::RunEvent() {
  const bool ramping = envelope_ != envelopeTarget_;
  if (ramping && (sign_ == 0 || nextRampStep_ <= nextEdge_)) {
    const std::uint64_t now = nextRampStep_;
    envelope_ += envelope_ < envelopeTarget_ ? 1 : -1;
    UpdateMagnitude();
    nextRampStep_ += kUnitsPerSample;
    if (envelope_ == 0) sign_ = 0;  // faded out: the wave stops
    SetLevel(now);
    return;
  }
  if (sign_ == 0) return;
  const std::uint64_t now = nextEdge_;
  sign_ = -sign_;
  if (divisor_.fraction == 0) {
    nextEdge_ += sign_ > 0 ? highUnits_ : lowUnits_;
  } else {
    ++edges_;
    nextEdge_ = waveStart_ + EdgeOffset(edges_ + 1);
  }
  SetLevel(now);
}

std::uint64_t ToneGenerator::RunChangingEventsBefore(std::uint64_t endUnits) {
  std::uint64_t last = 0;
  for (;;) {
    if (sign_ != 0 && envelope_ == envelopeTarget_ && divisor_.fraction == 0) {
      MakeSteady();
      return std::max(last, RunEventsBefore(endUnits));
    }
    const std::uint64_t next = NextEventUnits();
    if (next >= endUnits) return last;
    RunEvent();
    last = next;
  }
}

void ToneGenerator::MakeSteady() {
  // Each high half is sign x magnitude_ like any level, so every edge changes
  // the level by the same amount.
  const auto high = static_cast<std::int32_t>(magnitude_);
  const auto low = static_cast<std::int32_t>(-magnitude_);
  steady_ = {nextEdge_,  StepTime::FromUnits(nextEdge_),   sign_ < 0, high - low, highUnits_,
             lowUnits_, StepTime::FromUnits(highUnits_), StepTime::FromUnits(lowUnits_)};
  steadyValid_ = true;
}

void ToneGenerator::UpdateMagnitude() { magnitude_ = std::int64_t{amplitude_} * envelope_ / rampSteps_; }

void ToneGenerator::SetLevel(std::uint64_t now) {
  steadyValid_ = false;  // every change of the wave's state ends here
  const auto level = static_cast<std::int32_t>(sign_ * magnitude_);
  if (level == level_) return;
  steps_.AddStep(now, level - level_);
  level_ = level;
}

}  // namespace hm
