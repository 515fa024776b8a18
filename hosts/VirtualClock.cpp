// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/VirtualClock.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/RunTimeError.hpp"

namespace hm {
namespace {
// At most 64 x 64 samples after the end: far more than a ramp of a few ms.
constexpr int kFinishChunks = 64;
constexpr std::uint64_t kFinishChunkSamples = 64;
}  // namespace

VirtualClock::VirtualClock(VirtualClockOptions options)
    : engine_(options.sound),
      wav_(std::move(options.sink)),
      waitLimitSamples_(std::uint64_t{options.waitLimitSeconds} * options.sound.sampleRate),
      stopRequest_(options.stopRequest) {
  if (wav_) pending_.resize(kPendingSamples);
}

VirtualClock::~VirtualClock() { Finish(); }

bool VirtualClock::Finish() {
  if (!wav_) return true;
  if (!finished_) {
    // The engine hands out its samples kLookaheadSamples behind event time: render
    // that much more so the file holds the sound up to the end of the program.
    finished_ = true;
    Advance(SoundEngine::kLookaheadSamples);
    // A tone switched off just before the end (a held note ended by the last
    // key) still ramps down: the file holds the whole ramp.
    for (int chunk = 0; engine_.Sounding() && chunk < kFinishChunks; ++chunk) Advance(kFinishChunkSamples);
    WritePending();
  }
  return wav_->Finish();
}

std::string VirtualClock::WavFailure() const { return wav_ ? wav_->Failure() : std::string(); }

double VirtualClock::WavSeconds() const {
  return wav_ ? static_cast<double>(wav_->SamplesWritten()) / SampleRate() : 0.0;  // after Finish: all of it
}

void VirtualClock::Advance(std::uint64_t frames) {
  // Without a sink the stop request is still looked at every block this long.
  constexpr std::size_t kDroppedBlock = kPendingSamples;
  while (frames > 0) {
    // Finish renders the last samples whatever the request.
    if (stopRequest_ && *stopRequest_ != 0 && !finished_) throw ProgramClosed();
    if (!wav_) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kDroppedBlock));
      engine_.Render(nullptr, count);
      frames -= count;
      continue;
    }
    // The first kLookaheadSamples samples come before the program's start in event
    // time; leaving them out puts every level change of the file at the sample of
    // virtual time it happened at (a note's first edge on its tick's own sample).
    const std::size_t room = leadInToSkip_ > 0 ? leadInToSkip_ : kPendingSamples - pendingCount_;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, room));
    engine_.Render(pending_.data() + pendingCount_, count);
    if (leadInToSkip_ > 0) leadInToSkip_ -= count;
    else pendingCount_ += count;
    frames -= count;
    if (pendingCount_ == kPendingSamples) WritePending();
  }
}

void VirtualClock::WritePending() {
  wav_->Write(pending_.data(), pendingCount_);
  pendingCount_ = 0;
}

bool VirtualClock::RunUntil(const std::function<bool()>& condition, std::uint64_t deadlineSample) {
  if (holdDepth_ > 0) throw std::logic_error("virtual time cannot pass while the tick is held off");
  if (condition()) return true;
  while (NowSamples() < deadlineSample) {
    const std::uint64_t untilTick = engine_.FramesUntilNextTick();
    const std::uint64_t left = deadlineSample - NowSamples();
    if (untilTick == 0 || untilTick > left) {
      Advance(left);  // no tick before the deadline
      break;
    }
    Advance(untilTick);  // runs exactly one tick, at the end of these frames
    if (condition()) return true;
  }
  return condition();
}

void VirtualClock::WaitUntil(const std::function<bool()>& condition) {
  if (condition()) return;
  if (holdDepth_ > 0) throw std::logic_error("a wait with the tick held off would never end");
  if (beforeWait_) beforeWait_(condition);
  const std::uint64_t limit = NowSamples() + waitLimitSamples_;
  while (!condition()) {
    if (!engine_.FastTicksRunning()) throw std::logic_error("a wait for the tone output with no ticks running would never end");
    if (NowSamples() >= limit) throw std::logic_error("a wait for the tone output did not end within the wait limit");
    Advance(engine_.FramesUntilNextTick());
  }
}

}  // namespace hm
