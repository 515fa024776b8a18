// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/PitchHold.hpp"

#include <algorithm>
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

// The weight of the line's candidate of this age (0 the newest): the cube
// of the steps it has left in the line.
double AgeWeight(std::size_t age) {
  const auto steps = static_cast<double>(PitchHold::kTrackSteps - age);
  return steps * steps * steps;
}

}  // namespace

double PitchHold::Step(const PitchCandidate& candidate) {
  ++steps_;
  ++sinceAttack_;
  if (candidate.attack) {
    attackHold_ = kAttackHoldSteps;
    sinceAttack_ = 0;
  }
  if (candidate.startAttack) sinceAttack_ = 0;
  if (attackHold_ > 0) {
    --attackHold_;
    return ReadingHz();
  }
  if (!candidate.found || !(candidate.hz > 0)) {
    Miss();
    return ReadingHz();
  }
  const double octaves = std::log2(candidate.hz);
  const double time = static_cast<double>(steps_) * kStepSeconds - candidate.delaySeconds;
  // The sound measured reaches back twice the delay; from before a legato
  // change it is a mix of the two notes.
  const double measuredFrom = time - candidate.delaySeconds;
  const bool settled = candidate.settled && measuredFrom >= changedAt_;
  // A rough candidate may help start a note, but moves no reading shown:
  // of the note shown it is passed over, of another it counts as a miss.
  if (stable_ && candidate.rough) {
    if (std::fabs(CentsApart(octaves, readingOctaves_)) > kSameNoteCents) Miss();
    return ReadingHz();
  }
  if (stable_ && std::fabs(CentsApart(octaves, readingOctaves_)) <= kSameNoteCents) {
    if (lineRough_) {  // the first candidate that is not rough restarts a line of rough ones
      lineRough_ = false;
      trackCount_ = 0;
      trackNext_ = 0;
      trackSettled_ = false;
    }
    Follow(octaves, time, settled, candidate.levelDb);
  } else {
    Proposal proposal;
    proposal.octaves = octaves;
    proposal.time = time;
    proposal.measuredFrom = measuredFrom;
    proposal.levelDb = candidate.levelDb;
    proposal.settled = settled;
    proposal.clean = candidate.partials >= kCleanPartials;
    proposal.rough = candidate.rough;
    Propose(proposal, candidate.hum);
  }
  return ReadingHz();
}

void PitchHold::Reset() { *this = PitchHold(); }

// A candidate of the note shown: onto its line.
void PitchHold::Follow(double octaves, double time, bool settled, double levelDb) {
  Track(octaves, time, settled);
  peakDb_ = std::max(peakDb_, levelDb);
  proposedCount_ = 0;
  misses_ = 0;
}

// Near an attack, or (hum excepted) at the input's start or before any note.
bool PitchHold::OnsetNear(bool hum) const {
  if (sinceAttack_ <= static_cast<std::uint64_t>(kOnsetSteps)) return true;
  if (hum) return false;
  if (steps_ <= static_cast<std::uint64_t>(kOnsetSteps)) return true;  // the input's start is a kind of onset
  return !hadNote_;
}

bool PitchHold::MayStart(double octaves, bool hum) const {
  if (OnsetNear(hum)) return true;
  if (hum) return false;
  return std::fabs(CentsApart(octaves, lastOctaves_)) <= kSameNoteCents || IsLegatoChange(octaves, hum);
}

// Without an attack a note may change to another at the same level: a run of
// settled candidates on it, not a harmonic of the note shown last, none of
// them measured far below that note's peak (as a decaying note's are).
bool PitchHold::IsLegatoChange(double octaves, bool hum) const {
  if (hum || proposedCount_ < kLegatoConfirmSteps) return false;
  if (IsHarmonicJump(CentsApart(octaves, lastOctaves_))) return false;
  for (int i = proposedCount_ - kLegatoConfirmSteps; i < proposedCount_; ++i) {
    const Proposal& p = proposals_[static_cast<std::size_t>(i)];
    if (!p.settled || p.levelDb < peakDb_ - kLegatoDropDb) return false;
  }
  return true;
}

// A candidate of another note (or of the first): shown once enough agree.
// How many agreeing candidates the proposal needs before it is shown.
int PitchHold::NeededSteps(double octaves, bool hum) const {
  if (stable_ && IsHarmonicJump(CentsApart(octaves, readingOctaves_))) return kHarmonicConfirmSteps;
  const bool onset = sinceAttack_ <= static_cast<std::uint64_t>(kQuickOnsetSteps) ||
                     steps_ <= static_cast<std::uint64_t>(kQuickOnsetSteps);
  if (stable_ || hum || !onset || proposedCount_ < kOnsetConfirmSteps) return kConfirmSteps;
  for (int i = proposedCount_ - kOnsetConfirmSteps; i < proposedCount_; ++i) {
    if (!proposals_[static_cast<std::size_t>(i)].clean) return kConfirmSteps;
  }
  return kOnsetConfirmSteps;
}

// How close a candidate must be to the proposal's mean to agree with it:
// wider when it and all of the proposal are rough (their scatter).
double PitchHold::AgreeingCents(const Proposal& candidate) const {
  bool rough = candidate.rough;
  for (int i = 0; i < proposedCount_ && rough; ++i) rough = proposals_[static_cast<std::size_t>(i)].rough;
  return rough ? kRoughSameNoteCents : kSameNoteCents;
}

double PitchHold::ProposedMean() const {
  double sum = 0;
  for (int i = 0; i < proposedCount_; ++i) sum += proposals_[static_cast<std::size_t>(i)].octaves;
  return sum / static_cast<double>(proposedCount_);
}

void PitchHold::Propose(const Proposal& candidate, bool hum) {
  const double octaves = candidate.octaves;
  if (proposedCount_ > 0 && std::fabs(CentsApart(octaves, ProposedMean())) > AgreeingCents(candidate)) {
    proposedCount_ = 0;
  }
  if (proposedCount_ == kHarmonicConfirmSteps) {  // keep the newest
    std::copy(proposals_.begin() + 1, proposals_.end(), proposals_.begin());
    --proposedCount_;
  }
  proposals_[static_cast<std::size_t>(proposedCount_)] = candidate;
  ++proposedCount_;
  const int needed = NeededSteps(octaves, hum);
  if (proposedCount_ < needed || !MayStart(octaves, hum)) {
    if (stable_ && ++misses_ > kMissHoldSteps) DropReading();
    return;
  }
  if (!OnsetNear(hum)) {
    // A legato change, which happened about when the sound the first of the
    // agreeing candidates measured was half new: those that measured sound
    // from before it start the line as an attack's do, and leave it when
    // the first that did not arrives.
    changedAt_ = proposals_[0].time;
    for (int i = 0; i < proposedCount_; ++i) {
      Proposal& p = proposals_[static_cast<std::size_t>(i)];
      p.settled = p.settled && p.measuredFrom >= changedAt_;
    }
  }
  // Shown from now on, the agreeing candidates being the first of its line.
  stable_ = true;
  hadNote_ = true;
  trackCount_ = 0;
  trackNext_ = 0;
  trackSettled_ = false;
  peakDb_ = proposals_[0].levelDb;
  // Rough candidates start the line only when there are none but them, and
  // then the newest alone (their slope is the attack's, not the note's).
  bool allRough = true;
  for (int i = 0; i < proposedCount_; ++i) allRough = allRough && proposals_[static_cast<std::size_t>(i)].rough;
  lineRough_ = allRough;
  for (int i = 0; i < proposedCount_; ++i) {
    const Proposal& p = proposals_[static_cast<std::size_t>(i)];
    if (p.rough && (!allRough || i + 1 < proposedCount_)) continue;
    Track(p.octaves, p.time, p.settled);
    peakDb_ = std::max(peakDb_, p.levelDb);
  }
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
  trackCount_ = 0;
  trackNext_ = 0;
  trackSettled_ = false;
  misses_ = 0;
}

// Adds a candidate to the line and reads the line at this step's end.
void PitchHold::Track(double octaves, double time, bool settled) {
  // Unsettled candidates start a line (and stay on it until the ring
  // overwrites them, so the reading moves smoothly), but never join one that
  // settled candidates have reached.
  // The first settled candidate restarts a line of unsettled ones: those
  // measured the attack or the change, and their slope would carry the
  // reading past the note for as long as they stay on the line.
  if (!settled && trackSettled_) return;
  if (settled && !trackSettled_) {
    trackSettled_ = true;
    trackCount_ = 0;
    trackNext_ = 0;
  }
  octaves_[trackNext_] = octaves;
  times_[trackNext_] = time;
  trackNext_ = (trackNext_ + 1) % kTrackSteps;
  if (trackCount_ < kTrackSteps) ++trackCount_;
  // Weighted by age, (kTrackSteps - age)^3: the newest kTrackSteps^3 times
  // the oldest's, so that a candidate leaving the ring moves the line by
  // next to nothing, and the line's weighted centre lies 6.0 steps before
  // the newest candidate (7.6 with squares, 10.3 with weights linear in
  // age), so a drifting or wavering note is read less far behind.
  double w = 0, wt = 0, wy = 0;
  for (std::size_t age = 0; age < trackCount_; ++age) {
    const std::size_t i = (trackNext_ + kTrackSteps - 1 - age) % kTrackSteps;
    const double weight = AgeWeight(age);
    w += weight;
    wt += weight * times_[i];
    wy += weight * octaves_[i];
  }
  const double meanTime = wt / w, meanOctaves = wy / w;
  double spread = 0, covariance = 0;
  for (std::size_t age = 0; age < trackCount_; ++age) {
    const std::size_t i = (trackNext_ + kTrackSteps - 1 - age) % kTrackSteps;
    const double weight = AgeWeight(age);
    spread += weight * (times_[i] - meanTime) * (times_[i] - meanTime);
    covariance += weight * (times_[i] - meanTime) * (octaves_[i] - meanOctaves);
  }
  // Too few candidates for a slope (or all at one time): their mean.
  double slope = trackCount_ >= 3 && spread > 0 ? covariance / spread : 0.0;
  if (slope != 0) slope *= slope * slope / (slope * slope + SlopeVariance(slope, meanTime, meanOctaves, w, spread));
  const double now = static_cast<double>(steps_) * kStepSeconds;
  readingOctaves_ = meanOctaves + slope * (now - meanTime);
  lastOctaves_ = readingOctaves_;
}

// How uncertain the line's slope is, from how far its candidates stray
// from it: the weighted least-squares variance of a slope, times
// kSlopeNoiseFactor, as neighbouring candidates measure overlapping sound
// (35 ms and more, 10 ms apart) and so stray together, which the residuals
// alone understate. A slope well inside it is taken for noise and shrunk
// towards none (by slope^2 / (slope^2 + variance)): a held noisy note reads
// the mean; a slope the candidates agree on, however small (a ringing note
// drifting by a cent or two a second), is kept.
double PitchHold::SlopeVariance(double slope, double meanTime, double meanOctaves, double weights, double spread) const {
  double residuals = 0, leverage = 0;
  for (std::size_t age = 0; age < trackCount_; ++age) {
    const std::size_t i = (trackNext_ + kTrackSteps - 1 - age) % kTrackSteps;
    const double weight = AgeWeight(age), offset = times_[i] - meanTime;
    const double residual = octaves_[i] - meanOctaves - slope * offset;
    residuals += weight * residual * residual;
    leverage += weight * weight * offset * offset;
  }
  return kSlopeNoiseFactor * (residuals / weights) * leverage / (spread * spread);
}

double PitchHold::ReadingHz() const { return stable_ ? std::exp2(readingOctaves_) : 0.0; }

}  // namespace hm
