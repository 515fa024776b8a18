// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/PitchHold.hpp"

#include <cmath>

namespace hm {
namespace {

constexpr double kCentsPerOctave = 1200;
// Jumps of an octave, a twelfth and two octaves (up or down) are the usual
// harmonic mistakes; a candidate this close to one of them needs more proof.
constexpr double kHarmonicJumps[] = {1200, 1901.955, 2400};

double CentsApart(double octavesA, double octavesB) { return (octavesA - octavesB) * kCentsPerOctave; }

bool IsHarmonicJump(double cents) {
  for (double jump : kHarmonicJumps) {
    if (std::fabs(std::fabs(cents) - jump) <= PitchHold::kSameNoteCents) return true;
  }
  return false;
}

double Mean(const double* values, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += values[i];
  return sum / static_cast<double>(count);
}

}  // namespace

double PitchHold::Step(const PitchCandidate& candidate) {
  if (candidate.attack) attackHold_ = kAttackHoldSteps;
  if (attackHold_ > 0) {
    --attackHold_;
    return ReadingHz();
  }
  if (!candidate.found || !(candidate.hz > 0)) {
    Miss();
    return ReadingHz();
  }
  const double octaves = std::log2(candidate.hz);
  if (stable_ && std::fabs(CentsApart(octaves, readingOctaves_)) <= kSameNoteCents) {
    Follow(octaves);
  } else {
    Propose(octaves);
  }
  return ReadingHz();
}

void PitchHold::Reset() { *this = PitchHold(); }

// A candidate of the note shown: into the mean.
void PitchHold::Follow(double octaves) {
  recent_[recentNext_] = octaves;
  recentNext_ = (recentNext_ + 1) % kAverageSteps;
  if (recentCount_ < kAverageSteps) ++recentCount_;
  readingOctaves_ = Mean(recent_.data(), recentCount_);
  proposedCount_ = 0;
  misses_ = 0;
}

// A candidate of another note (or of the first): shown once enough agree.
void PitchHold::Propose(double octaves) {
  if (proposedCount_ > 0 &&
      std::fabs(CentsApart(octaves, Mean(proposed_.data(), static_cast<std::size_t>(proposedCount_)))) > kSameNoteCents) {
    proposedCount_ = 0;
  }
  proposed_[static_cast<std::size_t>(proposedCount_ % kHarmonicConfirmSteps)] = octaves;
  if (proposedCount_ < kHarmonicConfirmSteps) ++proposedCount_;
  const bool harmonic = stable_ && IsHarmonicJump(CentsApart(octaves, readingOctaves_));
  const int needed = harmonic ? kHarmonicConfirmSteps : kConfirmSteps;
  if (proposedCount_ < needed) {
    if (stable_ && ++misses_ > kMissHoldSteps) DropReading();
    return;
  }
  // Shown from now on, the agreeing candidates being the first of its mean.
  stable_ = true;
  recentCount_ = 0;
  recentNext_ = 0;
  for (int i = 0; i < proposedCount_; ++i) {
    recent_[recentNext_++] = proposed_[static_cast<std::size_t>(i)];
    ++recentCount_;
  }
  recentNext_ %= kAverageSteps;
  readingOctaves_ = Mean(recent_.data(), recentCount_);
  proposedCount_ = 0;
  misses_ = 0;
}

// A step without a candidate: breaks a proposal's agreement, and the
// reading after kMissHoldSteps of them.
void PitchHold::Miss() {
  proposedCount_ = 0;
  if (stable_ && ++misses_ > kMissHoldSteps) DropReading();
}

void PitchHold::DropReading() {
  stable_ = false;
  recentCount_ = 0;
  recentNext_ = 0;
  misses_ = 0;
}

double PitchHold::ReadingHz() const { return stable_ ? std::exp2(readingOctaves_) : 0.0; }

}  // namespace hm
