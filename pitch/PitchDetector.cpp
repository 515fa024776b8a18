// SPDX-License-Identifier: GPL-2.0-or-later
#include "pitch/PitchDetector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hm {
namespace {

constexpr double kDcCutoffHz = 10;
// A pick attack: the newer half of the analysed sound holds this many times
// the energy of the older half (6 dB), and more than any newer half of the
// last kRecentLevelSteps steps (300 ms). A tremolo pedal's rise from its
// trough jumps the level as much, but only back to where it was: taken for
// attacks (at 4 to 8 a second, 70 to 90 % deep), the rises blinded the fit
// for 50 ms each, as it measures the sound since an attack, and let a note
// start after each, the octave of a nylon or steel E2 whose odd partials
// are weak from the candidates of the falls: wrong in 1100 of 3864 steps
// of six low strings, none with the rule. On the benchmark's files it moved
// one figure by 0.001 cent; on the 3648 held-out renders through pedal
// effects of bench/detector/pedals.sh it took the wrong steps from 0.567
// to 0.382 % (the deep tremolo's from 4.15 to 0.54). Only where the older half
// holds more than kRecoveryFloor of that loudest (30 dB down: a tremolo's
// trough, 10 to 20 dB down): a string damped at once and another plucked a
// quarter of a second later, 12 dB softer, was never read without it.
constexpr double kAttackEnergyRatio = 4;
constexpr double kRecoveryFloor = 1e-3;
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
// A rough candidate (PitchHold) is no candidate this soon after an attack:
// the sound since then holds a few periods of a low string at most, and a
// doubtful period or a loose fit there is a harmonic or another sound as
// often as the note (an overdriven E2's third partial read B3 for 60 ms,
// a nylon E4 through a phaser the A2 of its body's resonance, a twelfth
// below). On the benchmark's files 60 ms left every first reading as
// quick as before, and named the note in four more of them (the other
// instruments' 91.7 % instead of 88.5 %, freepats' 88.6 instead of 87.6),
// at the cost of a reading in 0.1 % fewer steps of strings one after
// another and of the fretted notes (a step later); of the first readings
// of bench/detector/pedals.sh's renders through pedal effects (the
// harmonics program's aside, 3344), those that named another note went
// from 66 to 46, while 0.3 % of them came past 100 ms. (Tried on 1936 of
// those renders: 50 ms, 45 of 53 left, and the note named a step sooner;
// 70 ms, 24, but the first readings of a sampled file and of a
// condition's past 100 ms.)
constexpr double kEarlyRoughSeconds = 0.06;
// A new string's series over the common period (NewSeries): the multiples
// of the candidate tried, the candidate's partials compared (those the new
// series' fit can use at the largest multiple), and the shares of the power
// that rose at the onset: at most kBelowShare below the new series' first
// partial and at least kFirstShare on it, at most kOffRisenShare off the
// series, and at least kOldShare there before it, kOldOverRisen times what
// rose there. On the benchmark's strings tuned one after another a common
// period's series holds 0 to 5.2 % of the risen power below the new string
// (a G3 over a D3: 3 % at 98 Hz; an E4 over a B3: 5.2 %) and 0.1 to 15 % off
// it, with 3 to 100 times as much there before; a D3 over an A2 read as
// itself holds 20 % off its octave's series with only 1.3 times as much
// there before, an A2 over a D3 14 % with 1 % there before, and an A2 whose
// first partial hardly rises over an E2 2 % on it (so that its octave, tried
// later, is not taken). The partials of the new series' fit where the old
// string had kSharedOldShare of what rose are left out. A series whose
// first partial did not rise is taken when its partials off the series of
// 2, 3 and 5 times it each hold kPartedShare of the risen power: a G2
// plucked over a D2 (the fluid bank's nylon and steel, G1 their common
// period) holds 0 on its first partial and 6.7 to 9.6 % (steel) and 55 %
// (nylon) on its odd partials 3, 5, ...; its twelfth below over an E3 (C2
// for a G3) holds nothing off the series of 3.
constexpr int kMaxSeriesMultiple = 5;
constexpr int kSeriesPartials = kMaxSeriesMultiple * PartialFit::kMaxPartials;
constexpr double kBelowShare = 0.08;
constexpr double kFirstShare = 0.01;
constexpr double kOffRisenShare = 0.2;
constexpr double kOldShare = 0.1;
constexpr double kSharedOldShare = 0.1;
constexpr double kOldOverRisen = 2;
constexpr double kPartedShare = 0.05;
constexpr double kRingingOffShare = 0.05;
constexpr double kRingingOldShare = 0.02;
// A new string's fit when the common period lies below the range: windows
// of this many periods (a Hann window's first null 2 / 8 of the frequency
// away: the partials of an A2 and an E2 lie 1 / 4 of the A2 apart), and the
// share of the risen power its partials must hold.
constexpr double kPartedWindowPeriods = 8;
constexpr double kRisenOnSeries = 0.5;
// A spectral onset is an attack only when a note was shown within this long
// before it (and the test of new series passes over the note shown then).
constexpr double kHeardBeforeSeconds = 0.1;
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

bool SameNote(double hz, double other) {
  return other > 0 && std::fabs(1200.0 * std::log2(hz / other)) <= PitchHold::kSameNoteCents;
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
      onset_(static_cast<double>(sampleRate)),
      historyLength_(std::max({analysis_.BufferLength(), partials_.SpanLength(), onset_.WindowLength()})),
      history_(2 * historyLength_, 0.0),
      dcPole_(std::exp(-2.0 * std::numbers::pi * kDcCutoffHz / static_cast<double>(sampleRate))) {
  Reset();
}

void PitchDetector::Reset() {
  hold_.Reset();
  onset_.Reset();
  std::fill(history_.begin(), history_.end(), 0.0);
  head_ = historyLength_;
  pushed_ = 0;
  step_ = 1;
  nextStepEnd_ = rate_ / kStepsPerSecond;  // floor(1 x rate / 100)
  lastInput_ = lastOutput_ = 0;
  rising_ = false;
  recovering_ = false;
  recentEnergy_.fill(0.0);
  recentNext_ = 0;
  attackAt_ = 0;
  risingAt_ = 0;
  risenAt_ = UINT64_MAX / 2;
  lastHz_ = heardBeforeHz_ = 0;
  lastFoundAt_ = 0;
  pluckAt_ = 0;
  pluckedBefore_ = false;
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
    // Each sample goes in twice, N apart, the ring running down: the N
    // samples from head_ on are then always the newest first, in one piece.
    if (head_ == 0) head_ = historyLength_;
    --head_;
    history_[head_] = y;
    history_[head_ + historyLength_] = y;
    if (++pushed_ == nextStepEnd_) RunStep(sink);
  }
}

void PitchDetector::RunStep(PitchReadingSink& sink) {
  PitchCandidate candidate;
  const bool jumping = CopyHistory();
  const bool spectral = onset_.Step(NewestFirst());
  if (spectral) {
    risenAt_ = pushed_;
    heardBeforeHz_ = static_cast<double>(pushed_ - lastFoundAt_) <= kHeardBeforeSeconds * rate_ ? lastHz_ : 0.0;
  }
  MarkOnsets(jumping, spectral, candidate);
  // The plucks heard: one is a new pluck when it comes an attack's length
  // after the one before (an attack's level jump and the rise of its
  // partials are one pluck).
  if ((candidate.attack || spectral) && pushed_ - pluckAt_ > static_cast<std::uint64_t>(kAttackSeconds * rate_)) {
    pluckedBefore_ = pluckAt_ > 0;
    pluckAt_ = pushed_;
  }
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
  if (reading.stable) {
    lastHz_ = reading.hz;
    lastFoundAt_ = pushed_;
  }

  sink.OnPitchReading(reading);
  ++step_;
  nextStepEnd_ = step_ * rate_ / kStepsPerSecond;
}

// The step's attack (a jump of level, not while the buffer still holds the
// silence before the input began) and the onset at the input's start.
void PitchDetector::MarkOnsets(bool jumping, bool spectral, PitchCandidate& candidate) {
  const bool filled = pushed_ >= analysis_.BufferLength();
  candidate.attack = jumping && !rising_ && filled && !recovering_;
  // A pluck while a string heard just before rings on: its partials rose,
  // though the level may not (not again within an attack's first moments).
  candidate.attack = candidate.attack || (spectral && filled && heardBeforeHz_ > 0 &&
                                          static_cast<double>(pushed_ - attackAt_) > kAttackSeconds * rate_);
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
  // beyond PartialFit::kAttackResidualCents. (Sounds: the first band's
  // loudest bin within 20 dB of the strongest partial, whether or not it is
  // a peak whose phase agrees with it, as in a distorted pluck's first 60 ms
  // the pitch moving within the windows and the products of distortion in
  // the band scatter it; a chord's common period holds next to nothing
  // there. Asking for a measured first partial read a distorted A3 as a
  // rough A#2 from the next dip for 40 ms, and the low strings through a
  // phone's band 10 to 30 ms later.)
  const bool doubtful = estimate.aperiodicity > PeriodAnalysis::kMaxAperiodicity;
  const FirstPartial first = doubtful ? FirstPartial::kSounding : FirstPartial::kAny;
  PartialEstimate fit;
  bool found = estimate.periodic && FitAt(estimate.periodSamples, limit, attackPhase, first, fit);
  // In an attack a period whose fit fails or holds a lone partial may be a
  // resonance or the pick's fizz (an overdriven A2 dips deepest at its 19th
  // partial for its first 90 ms): the next deepest dip is tried too, and
  // taken when its fit is a string of at least kAttackPartials partials whose
  // first partial is measured (a rough candidate: with a first band that
  // only sounds, an E4 at 16 kHz read its octave below at the attack).
  bool otherDip = false;
  if (attackPhase && (!found || fit.partials < 2)) {
    const double lag = analysis_.OtherDip(maxAperiodicity, estimate.periodic ? estimate.coarsePeriodSamples : -1.0);
    PartialEstimate other;
    if (lag > 0 && FitAt(lag, limit, true, FirstPartial::kMeasured, other) && other.partials >= kAttackPartials) {
      fit = other;
      found = otherDip = true;
    }
  }
  // Two strings whose common period lies below the range (an A2 over an
  // E2): the coarse period is the new string's, roughly, but the fit's
  // windows do not part its partials from the old string's beside them.
  // Over longer windows, it is taken when its partials are the ones that
  // rose at the onset.
  const bool afterSpectralOnset = risenAt_ <= pushed_ && risenAt_ >= attackAt_ && (heardBeforeHz_ > 0 || pluckedBefore_);
  // A common period whose own fit fails (its partials off the model, as
  // both strings' mix there) may still hold the new string's series.
  bool tried = false;
  if (!found && estimate.periodic && afterSpectralOnset) {
    PartialEstimate common;
    common.hz = static_cast<double>(rate_) / estimate.periodSamples;
    tried = true;
    if (NewSeries(limit, attackPhase, common) && common.found) {
      fit = common;
      found = true;
    } else {
      found = FitAt(estimate.periodSamples, limit, attackPhase, first, fit, 0, kPartedWindowPeriods) &&
              RoseOnSeries(fit.hz);
    }
  }
  if (!found) return;
  // (What rose at a spectral onset says nothing of a later attack's string.)
  if (!tried && risenAt_ <= pushed_ && risenAt_ >= attackAt_ && !NewSeries(limit, attackPhase, fit)) return;
  // A fit beyond PartialFit::kLooseResidualCents (the limit outside an
  // attack) is rough past kAttackSeconds in a swell, and after a spectral
  // onset that followed the last attack: the attack's windows then hold both
  // strings, and so loose a fit is their mix, not the new string settling.
  // (A G2 plucked as loud as a D2 ringing on fitted 7.5 to 12.9 cents off
  // the model there, at 95.8 to 98.1 Hz; their times lay 5 ms apart, as the
  // windows grew from the attack, so the line through them rose 33 cents in
  // 14 ms and read 102.3 Hz, a G#2, for four steps. Rough, they move no
  // reading: the G2 reads from its first fit within the limit, 30 ms later.)
  const bool looseIsRough = swelling_ || afterSpectralOnset;
  const bool rough = (looseIsRough && fit.residualCents > PartialFit::kLooseResidualCents) || otherDip || doubtful ||
                     fit.anchored || fit.residualCents > PartialFit::kAttackResidualCents;
  if (rough && static_cast<double>(since) < kEarlyRoughSeconds * rate_) return;
  candidate.found = true;
  candidate.hz = fit.hz;
  candidate.hum = IsHum(fit.hz);
  candidate.delaySeconds = fit.delaySamples / static_cast<double>(rate_);
  candidate.settled = fit.fullLag && static_cast<double>(since) - fit.delaySamples >= kSettleSeconds * rate_;
  candidate.partials = fit.partials;
  candidate.rough = rough;
}

// After a pluck heard while another string rings on, the period both share
// is the most periodic (A1 for an A2 over an E2), and its fit holds the
// partials of both. The lowest multiple m whose series is the new string's
// by what rose at the onset (the header's rules) replaces the fit by its
// own, without the partials the old string dominated; false when that fit
// fails (the step then has no candidate: the common period is no string).
bool PitchDetector::NewSeries(std::size_t limit, bool attack, PartialEstimate& fit) {
  std::array<double, kSeriesPartials + 1> risen{}, old{};
  const double top = std::min(SpectralOnset::kHighestHz, 0.45 * rate_);
  int count = 0;
  double allRisen = 0;
  for (int n = 1; n <= kSeriesPartials && n * fit.hz < top; ++n) {
    onset_.RisenNear(n * fit.hz, fit.hz, risen[static_cast<std::size_t>(n)], old[static_cast<std::size_t>(n)]);
    allRisen += risen[static_cast<std::size_t>(n)];
    count = n;
  }
  // A common period has no first partial of its own (the strings sharing
  // it have theirs at 1.5 times it and more): a candidate whose fit found
  // its first partial within PartialFit::kStrongFirstDb of the strongest is
  // a string (an E2 over a B2, whose partials fall on the E2's third, ninth
  // ...; an F#2 whose first partial hardly rises beside an E2's). (The
  // power there in the onset's own spectrum told no better: an E2 plucked
  // earlier, ringing on at an E3 under a B3 and an E4, looked the same.)
  if (!(allRisen > 0) || !(heardBeforeHz_ > 0 || pluckedBefore_)) return true;
  // The note shown before is the candidate still, its string ringing on:
  // plucked again, it raises its partials off every multiple's series too;
  // a string an octave or two above it (E3 or E4 over an E2) raises only
  // those of its own series, the multiple's.
  const bool ringingOn = SameNote(fit.hz, heardBeforeHz_);
  if (!ringingOn && fit.firstPartialDb >= -PartialFit::kStrongFirstDb) return true;
  // The series of m by the shares that rose (all but its first partial's).
  const auto isSeries = [&](int m) {
    if (m > kMaxSeriesMultiple || m * fit.hz > highestHz_ || SameNote(m * fit.hz, heardBeforeHz_)) return false;
    double below = 0, offRisen = 0, offOld = 0;
    for (int n = 1; n <= count; ++n) {
      const auto at = static_cast<std::size_t>(n);
      if (n % m == 0) continue;
      offRisen += risen[at];
      offOld += old[at];
      if (n < m) below += risen[at];
    }
    return below <= kBelowShare * allRisen && offRisen <= (ringingOn ? kRingingOffShare : kOffRisenShare) * allRisen &&
           offOld >= (ringingOn ? kRingingOldShare : kOldShare) * allRisen && offOld >= kOldOverRisen * offRisen;
  };
  const auto firstRose = [&](int m) { return risen[static_cast<std::size_t>(m)] >= kFirstShare * allRisen; };
  for (int m = 2; m <= kMaxSeriesMultiple; ++m) {
    if (!isSeries(m)) continue;
    // A series whose first partial did not rise is still the new string's
    // when what rose on it lies also off the series of 2m, 3m and 5m (its
    // partials have no larger common divisor): a G2's first partial, a bin
    // and a half from a D2's ringing on, never rises by 9 dB there, and
    // without this the octave above (the series of 2m) was read. (With the
    // series of 2m alone, a G3 over an E3 read a twelfth below: C2, whose
    // odd partials 3, 9, 15 are the G3's.)
    bool parted = true;
    for (int j : {2, 3, 5}) {
      double off = 0;
      for (int k = 2; k * m <= count; ++k) off += k % j != 0 ? risen[static_cast<std::size_t>(k * m)] : 0.0;
      parted = parted && off >= kPartedShare * allRisen;
    }
    if (!firstRose(m) && !parted) continue;
    // The new string's partials that share their band with the old one's
    // are left out of its fit (the two beat there).
    std::uint32_t leaveOut = 0;
    for (int k = 1; k <= PartialFit::kMaxPartials && k * m <= count; ++k) {
      const auto at = static_cast<std::size_t>(k * m);
      if (old[at] > kSharedOldShare * risen[at]) leaveOut |= 1u << k;
    }
    PartialEstimate other;
    // Over windows as long as the common period's, which part the two
    // strings' partials (a common period apart at the least).
    const bool okFit = FitAt(static_cast<double>(rate_) / (m * fit.hz), limit, attack, FirstPartial::kAny, other, leaveOut,
                             m * PartialFit::kWindowPeriods);
    // (Within the fit's own 50 cents of m times the candidate: tempered
    // strings share a period only nearly, a G3 and a B3 by 14 cents.)
    if (!okFit) return false;
    // Of the note ringing on, a lone partial is no new string: a flanger's
    // sweeping notches raise its even partials as they leave them (a
    // distorted B3 through one read B4 for 0.9 s, its B4 fit left one
    // partial once those the B3 held before were left out; through sox's
    // default flanger the wrong steps of bench/detector/pedals.sh's
    // renders went from 1.34 to 0.38 %, no benchmark figure moved but the
    // other instruments' wrong steps, 0.158 to 0.104 %).
    if (ringingOn && other.partials < 2) return true;
    fit = other;
    return true;
  }
  return true;
}

// The partials of hz hold at least kRisenOnSeries of the power that rose
// at the last spectral onset, and its first partial rose.
bool PitchDetector::RoseOnSeries(double hz) const {
  const double top = std::min(SpectralOnset::kHighestHz, 0.45 * rate_);
  double on = 0, first = 0;
  for (int n = 1; n <= PartialFit::kMaxPartials && n * hz < top; ++n) {
    double risen = 0, old = 0;
    onset_.RisenNear(n * hz, hz, risen, old);
    on += risen;
    if (n == 1) first = risen;
  }
  const double all = onset_.TotalRisen();
  return all > 0 && on >= kRisenOnSeries * all && first >= kFirstShare * all;
}

// The partial fit from the period periodSamples: true when it is a string in
// range whose first partial is as `first` asks (from a doubtful period, one
// that sounds or is measured within PartialFit::kStrongFirstDb of its
// strongest: a chord's common period, the likeliest doubtful period to fit,
// has its first partial missing or weak).
bool PitchDetector::FitAt(double periodSamples, std::size_t limit, bool attack, FirstPartial first, PartialEstimate& fit,
                          std::uint32_t leaveOut, double windowPeriods) {
  fit = partials_.Fit(NewestFirst(), static_cast<double>(rate_) / periodSamples, limit, attack, leaveOut,
                      windowPeriods);
  const double firstDb =
      first == FirstPartial::kSounding ? std::max(fit.firstBandDb, fit.firstPartialDb) : fit.firstPartialDb;
  return fit.found && fit.hz >= kLowestHz && fit.hz <= highestHz_ &&
         (first == FirstPartial::kAny || firstDb >= -PartialFit::kStrongFirstDb);
}

// The ring into the analysis buffer, newest sample first: the analysis
// compares its first stretch with the later ones, so its windows are the
// newest sound and a note is read as soon as it has filled them. Meanwhile
// the energies of the buffer's two halves tell whether the level is jumping.
bool PitchDetector::CopyHistory() {
  const double* newest = NewestFirst();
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
  // The level the newer half reaches against the loudest newer half of the
  // last kRecentLevelSteps steps: a tremolo's rise from its trough only
  // comes back to where it was, while a pluck rises above the string that
  // rang before it (its level then is the older half's, four times less)
  // or from the silence of a string damped just before.
  double loudest = 0;
  for (double energy : recentEnergy_) loudest = std::max(loudest, energy);
  recovering_ = !(newer > loudest) && older > kRecoveryFloor * loudest;
  recentEnergy_[recentNext_] = newer;
  recentNext_ = (recentNext_ + 1) % recentEnergy_.size();
  return newer > kAttackEnergyRatio * older && newer > 0;
}

}  // namespace hm
