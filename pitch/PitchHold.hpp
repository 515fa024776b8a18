// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the tuner shows, made from one pitch candidate every analysis step.
//
// - A new note is shown only once kConfirmSteps steps agree on it (an octave
//   or a twelfth away from the note shown, only after kHarmonicConfirmSteps);
//   the reading survives kMissHoldSteps steps without a fitting candidate; for
//   kAttackHoldSteps steps after a pick attack the candidates are passed over
//   while the shown reading stays.
// - A note may start only within kOnsetSteps of an attack or of the input's
//   start, or before any note has been shown, or as the note shown last
//   coming back. So a note that
//   decays into noise ends instead of turning into another note, and a
//   quieter second string ringing on never takes over. Mains hum (candidates
//   flagged hum) starts a note only after an attack.
// - The reading follows the candidates without averaging lag: each candidate
//   measures the pitch at the middle of the sound it analysed (delaySeconds
//   before the step's end); a least-squares line through the note's last
//   kTrackSteps candidates, at their own times and weighted by age (the
//   newest kTrackSteps times the oldest, so none leaves with a jump), is read
//   at the step's end. On
//   a held note the slope, under kSteadyCentsPerSecond, is mostly noise and
//   is shrunk towards 0 (by slope^2 / (slope^2 + steady^2)), so the reading
//   is nearly the mean of kTrackSteps candidates (steady); on a turning peg
//   the line follows the glide instead of trailing it; when the glide stops
//   it levels off within kTrackSteps steps. Candidates that measured an
//   attack (unsettled) may start a note quickly, but never join a line that
//   settled ones have reached.
// Pure; no allocation.

#include <array>
#include <cstddef>
#include <cstdint>

namespace hm {

struct PitchCandidate {
  bool found = false;       // the step's analysis found a pitch in range
  double hz = 0;            // that pitch, > 0 when found
  bool attack = false;      // the level has just jumped: a pick attack
  bool hum = false;         // the pitch is that of mains hum (50 or 60 Hz or a low harmonic)
  double delaySeconds = 0;  // the pitch is that of this long before the step's end
  bool settled = true;      // the sound measured is all from after the last attack
};

class PitchHold {
 public:
  static constexpr int kConfirmSteps = 3;          // agreeing candidates before a new note shows
  static constexpr int kHarmonicConfirmSteps = 6;  // ... when it is a harmonic jump from the shown note
  static constexpr int kMissHoldSteps = 5;         // steps without a fitting candidate the reading survives
  static constexpr int kAttackHoldSteps = 4;       // steps after an attack whose candidates are passed over
  static constexpr int kOnsetSteps = 30;           // steps after an attack in which a new note may start
  static constexpr double kSameNoteCents = 35;     // candidates this close to the reading belong to it
  static constexpr std::size_t kTrackSteps = 32;   // candidates the reading's line goes through
  static constexpr double kSteadyCentsPerSecond = 3;  // slopes well below this are taken for noise
  static constexpr double kStepSeconds = 0.01;

  // Takes one step's candidate; returns the reading in Hz, 0 while nothing
  // stable is heard.
  double Step(const PitchCandidate& candidate);
  // Forgets everything (as constructed).
  void Reset();
  bool Stable() const { return stable_; }

 private:
  void Follow(double octaves, double time, bool settled);
  void Propose(double octaves, double time, bool hum, bool settled);
  bool MayStart(double octaves, bool hum) const;
  void Miss();
  void DropReading();
  void Track(double octaves, double time, bool settled);
  double ReadingHz() const;

  bool stable_ = false;
  std::array<double, kTrackSteps> octaves_{};  // log2 Hz of the reading's candidates (a ring)
  std::array<double, kTrackSteps> times_{};    // and the times they measure, seconds
  std::size_t trackCount_ = 0;
  std::size_t trackNext_ = 0;
  bool trackSettled_ = false;  // the line holds settled candidates only
  double readingOctaves_ = 0;  // log2 of the reading's Hz

  std::array<double, kHarmonicConfirmSteps> proposed_{};  // a note waiting to be shown
  std::array<double, kHarmonicConfirmSteps> proposedTimes_{};
  std::array<bool, kHarmonicConfirmSteps> proposedSettled_{};
  int proposedCount_ = 0;
  int misses_ = 0;
  int attackHold_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t sinceAttack_ = UINT64_MAX / 2;
  bool hadNote_ = false;
  double lastOctaves_ = 0;      // the note shown last
};

}  // namespace hm
