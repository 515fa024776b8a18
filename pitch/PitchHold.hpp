// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the tuner shows, made from one pitch candidate every analysis step.
//
// - A new note is shown only once kConfirmSteps steps agree on it (an octave
//   or a twelfth away from the note shown, only after kHarmonicConfirmSteps);
//   the reading survives kMissHoldSteps steps without a fitting candidate; for
//   kAttackHoldSteps steps after a pick attack the candidates are passed over
//   while the shown reading stays.
//   While no note is shown, a note within kQuickOnsetSteps (150 ms) of an
//   attack or of the input's start needs only
//   kOnsetConfirmSteps when each of those candidates was measured from at
//   least kCleanPartials partials (every candidate fits the string's model):
//   a clean pluck is then shown 10 ms sooner, while the attack's stray
//   candidates (a lone partial) still wait for the third.
// - Rough candidates (an attack's, from a doubtful period or a loose fit:
//   PitchDetector) count towards a new note like any other, but a line of
//   them alone starts from the newest (their slope is the attack's; from all
//   three, a distorted E2 read a semitone flat), the first candidate that is
//   not rough restarts it, they join no line when others start it with
//   them, and while a note is shown they are passed over (of its note) or
//   count as misses (of another). So they make a distorted pluck read within
//   100 ms without moving any reading by their 10 to 40 cents of scatter.
//   Among themselves rough candidates agree on a new note within
//   kRoughSameNoteCents of their mean, not kSameNoteCents: a harmonic's
//   first two, 40 cents apart while its tone swells through the pluck's
//   noise, then show it 10 ms sooner (with PitchDetector's kRiseSeconds, two
//   more of the benchmark's sampled files within 100 ms, no other figure
//   moved). The reading they start is still the newest candidate alone, so
//   the wider agreement moves no reading shown.
// - A note may start within kOnsetSteps of an attack or of the input's
//   start, or before any note has been shown, or as the note shown last
//   coming back, or at a legato change (below). So a note that decays into
//   noise ends instead of turning into another note, and a quieter second
//   string ringing on never takes over. Mains hum (candidates flagged hum)
//   starts a note only after an attack.
// - A legato change (a note that changes with no level jump: a bowed or
//   slurred change, a slide's end, an e-bow, a tone generator stepping from
//   one string to the next) starts a note once kLegatoConfirmSteps settled
//   candidates in a row agree on it, it is no harmonic jump (an octave, a
//   twelfth or two octaves, within kSameNoteCents) from the note shown last,
//   and every one of them was measured at most kLegatoDropDb below the peak
//   level of that note. The thresholds: 6 steps (60 ms) is as long as the
//   harmonic jumps after an attack wait, and no longer than the shown
//   reading survives (kMissHoldSteps + 1), so the new note follows the old
//   one without a gap; the wrong notes a decaying note turns into come
//   singly or in short runs of two to four steps, and only once the note has
//   fallen well into the noise (20 dB and more below its peak), which the
//   10 dB limit keeps out with room to spare, while a held, bowed or
//   generated note stays within a few dB of its peak. A quieter second
//   string is passed over because the detector's candidates name it in runs
//   of a step or two at most while the plucked string rings; harmonic jumps
//   are left out as they are a decaying note's commonest mistake (a legato
//   octave still reads after the next attack). A legato change after a pluck
//   has decayed by more than 10 dB is not read until the next attack.
// - The reading follows the candidates without averaging lag: each candidate
//   measures the pitch at the middle of the sound it analysed (delaySeconds
//   before the step's end); a least-squares line through the note's last
//   kTrackSteps candidates, at their own times and weighted by age (the
//   candidate of age a, 0 the newest, by (kTrackSteps - a)^3, so none leaves
//   with a jump and the line's weighted centre lies 6.0 steps back), is read
//   at the step's end. Its slope is shrunk towards 0 by slope^2 / (slope^2 +
//   v), v the slope's variance from the candidates' own scatter about the
//   line (times kSlopeNoiseFactor: neighbours measure overlapping sound and
//   stray together): a held note whose candidates scatter reads their mean
//   and is steady; a slope they agree on is kept however small, as a held
//   note is not steady either (sampled strings fall by a few cents in their
//   first second and waver by tenths of a cent). A fixed limit (slopes under
//   3 cents a second shrunk by slope^2 / (slope^2 + 3^2)) read a note
//   falling 4 cents a second 0.14 cent behind, and weights linear in age
//   (the centre 10.3 steps back) added to that. On the benchmark's sampled
//   guitars (bench/detector/compare.sh) the two changes took the median
//   error from 0.203 to 0.171 cent and left the largest step between two
//   readings of a stable note at 0.09 to 0.10 (of the 0.3 allowed);
//   kSlopeNoiseFactor 16 gave 0.173 and 0.114, 64 0.175 and 0.088 with a
//   sharp start settling 10 ms later; cubic weights 0.165 but steps of 0.5
//   cent on a nylon E4. With the reading from eight partials (PartialFit)
//   the error was 0.120 and 42 of 52 stable notes kept every step under 0.3
//   cent; cubic weights with kSlopeNoiseFactor 128 made that 0.115 and 48 of
//   52 (squares and 128: 0.123 and 47; 24 candidates: 0.113 and 47, but a
//   nylon A2's step of 0.51 cent). Sampled notes waver by about a cent a few
//   times a second, which a shorter line follows better and a longer one
//   reads more steadily. On a turning peg the line follows the glide; when the
//   glide stops it levels off within a few steps. Candidates that measured an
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
  bool startAttack = false; // the level has just jumped from the input's own quieter first samples:
                            // an onset (a pluck, not hum already sounding), with no attack hold
  bool hum = false;         // the pitch is that of mains hum (50 or 60 Hz or a low harmonic)
  double delaySeconds = 0;  // the pitch is that of this long before the step's end
  bool settled = true;      // the sound measured is all from after the last attack, and its middle
                            // well after it (PitchDetector's kSettleSeconds)
  double levelDb = 0;       // RMS level of the sound measured, dB of full scale
  int partials = 0;         // how many partials the pitch was measured from
  bool rough = false;       // measured in an attack from a doubtful period or a loose fit (PitchDetector)
};

class PitchHold {
 public:
  static constexpr int kConfirmSteps = 3;          // agreeing candidates before a new note shows
  static constexpr int kOnsetConfirmSteps = 2;     // ... within kQuickOnsetSteps of an attack, when each is clean
  static constexpr int kQuickOnsetSteps = 15;
  static constexpr int kCleanPartials = 3;         // clean: measured from at least this many partials
  static constexpr int kHarmonicConfirmSteps = 6;  // ... when it is a harmonic jump from the shown note
  static constexpr int kMissHoldSteps = 5;         // steps without a fitting candidate the reading survives
  static constexpr int kAttackHoldSteps = 4;       // steps after an attack whose candidates are passed over
  static constexpr int kOnsetSteps = 30;           // steps after an attack in which a new note may start
  static constexpr int kLegatoConfirmSteps = 6;    // settled agreeing candidates that start a note without an onset
  static constexpr double kLegatoDropDb = 10;      // ... each at most this far below the peak of the note shown last
  static constexpr double kSameNoteCents = 35;     // candidates this close to the reading belong to it
  static constexpr double kRoughSameNoteCents = 50;  // rough candidates this close agree on a new note
  static constexpr std::size_t kTrackSteps = 32;   // candidates the reading's line goes through
  static constexpr double kSlopeNoiseFactor = 128;  // the slope's variance over what its residuals alone say
  static constexpr double kStepSeconds = 0.01;
  static_assert(kLegatoConfirmSteps <= kHarmonicConfirmSteps, "the proposal keeps kHarmonicConfirmSteps candidates");

  // Takes one step's candidate; returns the reading in Hz, 0 while nothing
  // stable is heard.
  double Step(const PitchCandidate& candidate);
  // Forgets everything (as constructed).
  void Reset();

 private:
  void Follow(double octaves, double time, bool settled, double levelDb);
  // A candidate of a note not shown, waiting for others to agree on it.
  struct Proposal {
    double octaves = 0;       // log2 Hz
    double time = 0;          // the time it measures, seconds
    double measuredFrom = 0;  // when the sound it measured began
    double levelDb = 0;
    bool settled = false;
    bool clean = false;  // measured from at least kCleanPartials partials
    bool rough = false;
  };
  void Propose(const Proposal& candidate, bool hum);
  double AgreeingCents(const Proposal& candidate) const;
  double ProposedMean() const;
  int NeededSteps(double octaves, bool hum) const;
  bool OnsetNear(bool hum) const;
  bool MayStart(double octaves, bool hum) const;
  bool IsLegatoChange(double octaves, bool hum) const;
  void Miss();
  void DropReading();
  void Track(double octaves, double time, bool settled);
  double SlopeVariance(double slope, double meanTime, double meanOctaves, double weights, double spread) const;
  double ReadingHz() const;

  bool stable_ = false;
  std::array<double, kTrackSteps> octaves_{};  // log2 Hz of the reading's candidates (a ring)
  std::array<double, kTrackSteps> times_{};    // and the times they measure, seconds
  std::size_t trackCount_ = 0;
  std::size_t trackNext_ = 0;
  bool trackSettled_ = false;  // the line holds settled candidates only
  bool lineRough_ = false;     // the line holds rough candidates only
  double readingOctaves_ = 0;  // log2 of the reading's Hz

  std::array<Proposal, kHarmonicConfirmSteps> proposals_{};  // a note waiting to be shown
  int proposedCount_ = 0;
  int misses_ = 0;
  int attackHold_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t sinceAttack_ = UINT64_MAX / 2;
  bool hadNote_ = false;
  double lastOctaves_ = 0;      // the note shown last
  double peakDb_ = 0;           // and the highest level of its candidates
  double changedAt_ = -1e300;   // the time of the last legato change, seconds
};

}  // namespace hm
