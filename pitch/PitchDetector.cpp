// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/PitchDetector.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hm {
namespace {

constexpr double kDcCutoffHz = 10;
// A pick attack: the newer half of the analysed sound holds this many times
// the energy of the older half (6 dB).
constexpr double kAttackEnergyRatio = 4;
// The pitch of a pluck settles over its first tenth of a second or so: fits
// this soon after an attack (or the input's start) may stray further from
// the stiff-string model (PartialFit's attack limit). 80 ms gave the
// benchmark's sampled guitars a first reading within 100 ms in 64 % of the
// files, 120 ms in 67 %, and longer no more.
constexpr double kAttackSeconds = 0.12;
// A level that keeps rising for longer than a pick attack (a harmonic's tone
// swelling through its pluck's noise, a sample that fades in over 100 ms,
// an overdriven string's first 80 ms) keeps the attack's allowances until
// this long after it last rose by the attack's 6 dB (kAttackEnergyRatio),
// even where that is more than kAttackSeconds after the attack: such a
// sound is still settling when its level stops rising. Past kAttackSeconds
// a fit beyond PartialFit::kLooseResidualCents (the limit outside an
// attack) is then rough: it may start a note but moves no reading shown (an
// overdriven string swelling in through a volume pedal read up to 18 cents
// off in its first 300 ms without this, 9 with it, as without the
// extension). On the benchmark's
// sampled guitars 50 ms (with PitchHold::kRoughSameNoteCents) read two more
// files within 100 ms of their attack (91.7 % instead of 90.6 %: the
// harmonics' B3) and moved no other figure; 60 to 120 ms read the
// overdriven B1 to E2 and the harmonics' A4 up to 90 ms sooner, yet none of
// them within 100 ms, and their rough first readings raised the 90th
// percentile of the stable notes' error from 0.521 to 0.530 (60 ms) and
// 0.535 cent (70 to 120 ms).
constexpr double kRiseSeconds = 0.05;
// The partials a fit from the attack's second-deepest dip needs (PitchHold's
// clean candidates have as many). With that dip tried where the deepest one's
// fit fails or holds a lone partial, the benchmark's sampled guitars read
// within 100 ms in 87.5 % of the files instead of 85.9 % (the overdriven
// A2s), the held-out banks in 82.8 % instead of 82.0 %; 5 partials gave the
// same, and trying the three deepest other dips more wrong readings in the
// notes' first 150 ms. Tried also where the fit holds two
// partials, a sawtooth of 1400 Hz at 8000 Hz (two partials, the others
// aliased) took an alias's period and was never read.
constexpr int kAttackPartials = PitchHold::kCleanPartials;
// A pluck starts sharp and falls by several cents over its first tenth of a
// second: a candidate whose sound's middle lies within this of an attack (or
// of the input's start) may start a note but joins no line that later
// candidates have reached. 60 ms halved the largest step of the benchmark's
// sampled notes from 0.3 to 1.5 s (the nylon A2 fell from 10 cents sharp at
// 150 ms in steps of up to 0.58 cent, 0.30 with it) and lowered their 90th
// percentile from 0.62 to 0.57 cent; 30 ms changed nothing.
constexpr double kSettleSeconds = 0.06;
// At the input's start, the input's own samples that must precede a jump
// for it to be an onset, milliseconds.
constexpr std::uint64_t kStartQuietMs = 5;
// The DC filter's state is flushed to 0 below this, so long silences never
// reach subnormal numbers.
constexpr double kTinyState = 1e-30;
// The top of the range at low rates: periods shorter than this many samples
// (0.45 x the rate) are not read.
constexpr double kShortestPeriodSamples = 1.0 / 0.45;
// Mains frequencies; hum shows them and their harmonics up to kHumHarmonics.
constexpr double kMainsHz[] = {50, 60};
constexpr int kHumHarmonics = 5;

bool IsHum(double hz) {
  for (double mains : kMainsHz) {
    for (int k = 1; k <= kHumHarmonics; ++k) {
      if (std::fabs(1200.0 * std::log2(hz / (mains * k))) <= PitchDetector::kHumCents) return true;
    }
  }
  return false;
}

std::uint32_t CheckedRate(std::uint32_t rate) {
  if (rate < PitchDetector::kMinRate || rate > PitchDetector::kMaxRate) {
    throw std::invalid_argument("PitchDetector: the sample rate must be 8000-192000 Hz");
  }
  return rate;
}

double ShortestPeriod(std::uint32_t rate) {
  return std::max(kShortestPeriodSamples, static_cast<double>(rate) / PitchDetector::kHighestHz);
}

}  // namespace

PitchDetector::PitchDetector(std::uint32_t sampleRate)
    : rate_(CheckedRate(sampleRate)),
      highestHz_(std::min(kHighestHz, static_cast<double>(sampleRate) / kShortestPeriodSamples)),
      analysis_(ShortestPeriod(sampleRate), static_cast<double>(sampleRate) / kLowestHz),
      partials_(static_cast<double>(sampleRate), static_cast<double>(sampleRate) / kLowestHz),
      history_(std::max(analysis_.BufferLength(), partials_.SpanLength()), 0.0),
      newestFirst_(history_.size(), 0.0),
      dcPole_(std::exp(-2.0 * std::numbers::pi * kDcCutoffHz / static_cast<double>(sampleRate))) {
  Reset();
}

void PitchDetector::Reset() {
  hold_.Reset();
  std::fill(history_.begin(), history_.end(), 0.0);
  head_ = 0;
  pushed_ = 0;
  step_ = 1;
  nextStepEnd_ = rate_ / kStepsPerSecond;  // floor(1 x rate / 100)
  lastInput_ = lastOutput_ = 0;
  rising_ = false;
  attackAt_ = 0;
  risingAt_ = 0;
  startJump_ = false;
  startAttackSeen_ = false;
}

void PitchDetector::Push(const float* samples, std::size_t count, PitchReadingSink& sink) {
  for (std::size_t i = 0; i < count; ++i) {
    float x = samples[i];
    if (!std::isfinite(x)) x = 0;
    x = std::clamp(x, -kInputLimit, kInputLimit);
    double y = static_cast<double>(x) - lastInput_ + dcPole_ * lastOutput_;
    if (std::fabs(y) < kTinyState) y = 0;
    lastInput_ = x;
    lastOutput_ = y;
    history_[head_] = y;
    if (++head_ == history_.size()) head_ = 0;
    if (++pushed_ == nextStepEnd_) RunStep(sink);
  }
}

void PitchDetector::RunStep(PitchReadingSink& sink) {
  PitchCandidate candidate;
  MarkOnsets(CopyHistory(), candidate);
  const std::uint64_t since = pushed_ - attackAt_;
  const bool pluckPhase = static_cast<double>(since) < kAttackSeconds * rate_;
  const bool attackPhase = pluckPhase || static_cast<double>(pushed_ - risingAt_) < kRiseSeconds * rate_;
  swelling_ = attackPhase && !pluckPhase;  // the attack's allowances only for a swell
  const double maxAperiodicity = attackPhase ? PeriodAnalysis::kAttackAperiodicity : PeriodAnalysis::kMaxAperiodicity;
  double meanSquare = 0;
  const PeriodEstimate estimate = analysis_.Analyse(meanSquare, false, maxAperiodicity);

  PitchReading reading;
  reading.endSample = pushed_;
  reading.seconds = static_cast<double>(pushed_) / static_cast<double>(rate_);
  reading.levelDb = meanSquare > 0 ? std::max(kFloorDb, 10.0 * std::log10(meanSquare)) : kFloorDb;
  if (reading.levelDb >= kGateDb) {
    if (estimate.periodic) reading.clarity = std::clamp(1.0 - estimate.aperiodicity, 0.0, 1.0);
    candidate.levelDb = reading.levelDb;
    MeasureCandidate(estimate, since, attackPhase, maxAperiodicity, candidate);
  }
  reading.hz = hold_.Step(candidate);
  reading.stable = reading.hz > 0;

  sink.OnPitchReading(reading);
  ++step_;
  nextStepEnd_ = step_ * rate_ / kStepsPerSecond;
}

// The step's attack (a jump of level, not while the buffer still holds the
// silence before the input began) and the onset at the input's start.
void PitchDetector::MarkOnsets(bool jumping, PitchCandidate& candidate) {
  candidate.attack = jumping && !rising_ && pushed_ >= analysis_.BufferLength();
  rising_ = jumping;
  if (jumping) risingAt_ = pushed_;
  if (candidate.attack) attackAt_ = pushed_;
  candidate.startAttack = startJump_ && !startAttackSeen_;
  startAttackSeen_ = startAttackSeen_ || startJump_;
}

// The step's candidate from its period (since: samples since the last
// attack or the input's start, of which alone the fit measures what lies
// within its span).
void PitchDetector::MeasureCandidate(const PeriodEstimate& estimate, std::uint64_t since, bool attackPhase,
                                     double maxAperiodicity, PitchCandidate& candidate) {
  const std::size_t limit = since < partials_.SpanLength() ? static_cast<std::size_t>(since) : SIZE_MAX;
  // A period the coarse stage would not take outside an attack (d' above
  // kMaxAperiodicity) is doubtful: its fit must be a string whose first
  // partial sounds, and its candidate is rough, as is one whose fit strays
  // beyond PartialFit::kAttackResidualCents.
  const bool doubtful = estimate.aperiodicity > PeriodAnalysis::kMaxAperiodicity;
  PartialEstimate fit;
  bool found = estimate.periodic && FitAt(estimate.periodSamples, limit, attackPhase, doubtful, fit);
  // In an attack a period whose fit fails or holds a lone partial may be a
  // resonance or the pick's fizz (an overdriven A2 dips deepest at its 19th
  // partial for its first 90 ms): the next deepest dip is tried too, and
  // taken when its fit is a string of at least kAttackPartials partials whose
  // first partial sounds (a rough candidate).
  bool otherDip = false;
  if (attackPhase && (!found || fit.partials < 2)) {
    const double lag = analysis_.OtherDip(maxAperiodicity, estimate.periodic ? estimate.coarsePeriodSamples : -1.0);
    PartialEstimate other;
    if (lag > 0 && FitAt(lag, limit, true, true, other) && other.partials >= kAttackPartials) {
      fit = other;
      found = otherDip = true;
    }
  }
  if (!found) return;
  candidate.found = true;
  candidate.hz = fit.hz;
  candidate.hum = IsHum(fit.hz);
  candidate.delaySeconds = fit.delaySamples / static_cast<double>(rate_);
  candidate.settled = fit.fullLag && static_cast<double>(since) - fit.delaySamples >= kSettleSeconds * rate_;
  candidate.partials = fit.partials;
  candidate.rough = (swelling_ && fit.residualCents > PartialFit::kLooseResidualCents) || otherDip || doubtful || fit.anchored || fit.residualCents > PartialFit::kAttackResidualCents;
}

// The partial fit from the period periodSamples: true when it is a string in
// range (and, from a doubtful period, one whose first partial sounds within
// PartialFit::kStrongFirstDb of its strongest: a chord's common period, the
// likeliest doubtful period to fit, has its first partial missing or weak).
bool PitchDetector::FitAt(double periodSamples, std::size_t limit, bool attack, bool doubtful, PartialEstimate& fit) {
  fit = partials_.Fit(newestFirst_.data(), static_cast<double>(rate_) / periodSamples, limit, attack);
  return fit.found && fit.hz >= kLowestHz && fit.hz <= highestHz_ &&
         (!doubtful || fit.firstPartialDb >= -PartialFit::kStrongFirstDb);
}

// The ring into the analysis buffer, newest sample first: the analysis
// compares its first stretch with the later ones, so its windows are the
// newest sound and a note is read as soon as it has filled them. Meanwhile
// the energies of the buffer's two halves tell whether the level is jumping.
bool PitchDetector::CopyHistory() {
  double* newest = newestFirst_.data();
  // history_[head_ - 1] is the newest sample, history_[head_] the oldest.
  std::reverse_copy(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(head_), newest);
  std::reverse_copy(history_.begin() + static_cast<std::ptrdiff_t>(head_), history_.end(), newest + head_);
  double* out = analysis_.Buffer();
  const std::size_t length = analysis_.BufferLength();
  const std::size_t half = length / 2;
  std::copy(newest, newest + length, out);
  double newer = 0, older = 0;
  for (std::size_t i = 0; i < half; ++i) newer += out[i] * out[i];
  for (std::size_t i = half; i < length; ++i) older += out[i] * out[i];
  // Near the input's start the older half is partly the silence before it:
  // the input's own first samples there, when enough, say whether the sound
  // rose from quiet (a pluck) or was sounding already (hum).
  startJump_ = false;
  if (pushed_ < length && pushed_ >= half + kStartQuietMs * rate_ / 1000) {
    const auto count = static_cast<std::size_t>(pushed_) - half;
    double first = 0;
    for (std::size_t i = half; i < half + count; ++i) first += out[i] * out[i];
    startJump_ = newer / static_cast<double>(half) > kAttackEnergyRatio * first / static_cast<double>(count) && newer > 0;
  }
  return newer > kAttackEnergyRatio * older && newer > 0;
}

}  // namespace hm
