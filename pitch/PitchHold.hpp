// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the tuner shows, made from one pitch candidate every analysis step: a
// new note is shown only once a few steps agree on it (an octave or a twelfth
// away from the note shown, only after twice as many), the reading is the
// mean of the recent candidates of the same note (in cents), it survives a few
// steps without a candidate, and for a few steps after a pick attack the
// candidates are passed over while the shown reading stays. Pure; no
// allocation.

#include <array>
#include <cstddef>

namespace hm {

struct PitchCandidate {
  bool found = false;   // the step's analysis found a pitch in range
  double hz = 0;        // that pitch, > 0 when found
  bool attack = false;  // the level has just jumped: a pick attack
};

class PitchHold {
 public:
  static constexpr int kConfirmSteps = 3;        // agreeing candidates before a new note shows
  static constexpr int kHarmonicConfirmSteps = 6;  // ... when it is a harmonic jump from the shown note
  static constexpr int kMissHoldSteps = 5;       // steps without a fitting candidate the reading survives
  static constexpr int kAttackHoldSteps = 4;     // steps after an attack whose candidates are passed over
  static constexpr double kSameNoteCents = 35;   // candidates this close to the reading belong to it
  static constexpr std::size_t kAverageSteps = 16;  // the reading is the mean of up to this many candidates

  // Takes one step's candidate; returns the reading in Hz, 0 while nothing
  // stable is heard.
  double Step(const PitchCandidate& candidate);
  // Forgets everything (as constructed).
  void Reset();

 private:
  void Follow(double octaves);
  void Propose(double octaves);
  void Miss();
  void DropReading();
  double ReadingHz() const;

  bool stable_ = false;
  std::array<double, kAverageSteps> recent_{};  // log2 Hz of the reading's candidates (a ring)
  std::size_t recentCount_ = 0;
  std::size_t recentNext_ = 0;
  double readingOctaves_ = 0;  // log2 of the reading's Hz

  std::array<double, kHarmonicConfirmSteps> proposed_{};  // a note waiting to be shown
  int proposedCount_ = 0;
  int misses_ = 0;
  int attackHold_ = 0;
};

}  // namespace hm
