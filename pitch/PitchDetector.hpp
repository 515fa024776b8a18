// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listening tuner's ear: a monophonic pitch detector for plucked strings.
//
// Samples go in as they are captured (or read from a file); every 10 ms of
// input one analysis step runs and hands a PitchReading for the step's end to
// the caller's sink. A step analyses the newest sound in two stages:
//
// - the period (pitch/PeriodAnalysis.hpp, its coarse stage): the
//   difference function over the newest 2 x 33.3 ms (twice the longest period
//   read, B0 a quarter tone flat), with octave-error guards. It names the
//   note quickly and tells the next stage where the partials lie;
// - the first partial (pitch/PartialFit.hpp): each partial's frequency from
//   its phase advance between two windows of at least four periods, the
//   stiff-string model f_n = n f0 sqrt(1 + B n^2) fitted to them, and the
//   reading f1 = f0 sqrt(1 + B). A correlation over many periods (the way a
//   period is usually refined) weighs each partial by its power times n^2, so
//   the stretched upper partials of a stiff string pull it sharp (by 0.2 to 6
//   cents for B = 0.0001 to 0.001); fitting the model instead reads the first
//   partial itself, also where it is weak or missing. A step where the fit
//   fails (no partial above the noise, partials off the model: a chord, an
//   inharmonic sound) has no candidate: the rough period is never shown.
//
// pitch/PitchHold.hpp turns the steps' candidates into the reading shown: a
// note starts after a few agreeing steps and only near an onset, the reading
// follows a line through the last 320 ms of candidates (weighted by age) at their own times.
// Candidates within kHumCents of 50 or 60 Hz or their harmonics 2 to 5 are
// flagged as mains hum: they start no note without an onset. The input's
// start is an onset when the level rises from the input's own quieter first
// samples (a pluck as a recording starts), not when sound is there from the
// first sample.
//
// In a pluck's first moments (PitchDetector.cpp's kAttackSeconds after an
// attack or the input's start, and until its kRiseSeconds after the level
// last rose by 6 dB, for a sound that swells in) the coarse stage takes a period up to d'
// PeriodAnalysis::kAttackAperiodicity (an overdriven pluck's stays far from
// periodic for 100 ms and more) and the fit may stray up to
// PartialFit::kRoughResidualCents. Such a doubtful period's fit counts only
// when its first partial sounds within PartialFit::kStrongFirstDb of the
// strongest (a chord's common period, the likeliest doubtful period to fit,
// lacks it; sounds: the first band's loudest bin, a peak whose phase agrees
// or not, as an attack scatters it), and a candidate from a doubtful period or a fit beyond
// PartialFit::kAttackResidualCents (beyond kLooseResidualCents past
// kAttackSeconds in a swell, or after a spectral onset that followed the
// last attack, whose windows hold both strings) is rough: it may start a note (PitchHold)
// but moves no reading shown, and in an attack's first 60 ms
// (kEarlyRoughSeconds) it is no candidate at all (a harmonic or the body's
// resonance as often as the note). Where the deepest dip's fit fails or holds a
// lone partial (a resonance, the pick's fizz), the next deepest dip is tried
// too, its fit taken as a rough candidate when it is a string of at least
// three partials whose first partial is measured (its phase agreeing).
//
// Strings tuned one after another, the one before still ringing: the new
// pluck may not raise the level by 6 dB, but its partials rise
// (pitch/SpectralOnset.hpp). Such a spectral onset is an attack too when a
// note was shown within the 100 ms before it (not within an attack's first
// kAttackSeconds: a pluck's own partials keep rising after its level jump).
// While both strings ring, the period they share is the most periodic (A1
// under an E2 and an A2, G1 under a G3 and a D3), and its series holds the
// partials of both. So after a spectral onset that followed the last attack
// and came after an earlier pluck or a note shown, a candidate other than
// the note shown before is tried as a common period: the series of a
// multiple m of it (m = 2 to 5, the lowest first, never the note shown
// before) is the new string's when, of the power that rose at the onset, its
// partials below it hold at most 8 % (a string has nothing below its first
// partial), its first partial at least 1 % (or, where that did not rise,
// its partials off the series of 2, 3 and 5 times it at least 5 % each: a
// G2's first partial, a bin and a half from a D2's ringing on, never rises
// by 9 dB, and the octave above was read), the partials off it at most 20
// %, and at least 10 % was there before the onset off the series (the old
// string), twice what rose there. Its fit is the candidate, over windows as
// long as the common period's (which part the two strings' partials) and
// without the partials that share a band with the old string's; when that
// fit fails, the step has none, as the common period is no string. Where
// the coarse period's own fit fails (both strings' partials off the model
// there), the same test runs on its series alone; where that finds nothing
// (the common period below the range: an A2 over an E2), the fit is tried
// again over windows of 8 periods, and taken when its partials hold half of
// the risen power and its first partial rose. On the benchmark's strings
// tuned one after another (seven guitar programs, each string 0.6 s) this
// took a wrong note shown from 3.6 % of the steps to 0.2 % and the note
// named from 83.6 to 95.3 % (on 16 sequences rendered from another bank,
// in other orders, from a dropped D and at 44.1 kHz: 2.0 to 0.5 % and 84 to
// 92 %); without the rules that keep it from single notes (the
// note shown before, the onset after the last attack, an earlier pluck) it
// gave wrong octaves in 2 % of their steps. With a loose fit after the
// onset rough (above: the two strings' mix, whose scattered candidates
// started a line read a semitone off), 0 % and 95.6 % (on 42 held-out
// sequences a wrong note in 0.033 % of the steps instead of 0.070 %, the
// note named in 97.0 % as before). A candidate whose own first
// partial sounds (within 20 dB of its strongest) is never taken for a
// common period: on sequences rendered from another bank and in other
// orders (F#2 over E2, E2 over B2, D2 over A2) it read their octaves.
// The note shown before may itself be the candidate, its string ringing on
// under a string an octave or two above it (an E4 plucked over an E2, as a
// guitarist tunes the one to the other): the multiple's series is then the
// new string's when at most kRingingOffShare (5 %) of the risen power lies
// off it (the same string plucked again raises its odd partials too; an E3,
// an E4 over an E2 and an A3 over an A2, as loud, held 0.1 to 1 % off it)
// and the old string held at least kRingingOldShare there before (2 %, not
// the 10 % of a common period: a recorded steel E2 under its E4 held 8.6 %).
// Before, such an octave was never read while the lower string rang; one
// 6 dB quieter still is not (its partials, on the old string's, do not
// rise enough to be heard as a pluck). A lone partial is not such a string
// (a flanger's sweeping notches raise a note's even partials as they leave
// them).
//
// The input first loses its DC (a first-order high-pass at 10 Hz, which
// leaves every period as it is). Below kGateDb of RMS level nothing is read.
//
// Everything is made by the constructor; Push allocates nothing and never
// waits, so it may run on the audio input's thread or the program's (never in
// an output callback: a step costs a few FFTs). Not thread-safe: one thread
// pushes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/SampleRates.hpp"
#include "pitch/PartialFit.hpp"
#include "pitch/PeriodAnalysis.hpp"
#include "pitch/PitchHold.hpp"
#include "pitch/SpectralOnset.hpp"

namespace hm {

struct PitchReading {
  std::uint64_t endSample = 0;  // samples pushed when the step ended: step k ends at floor(k x rate / 100)
  double seconds = 0;           // the same as a time: endSample / rate
  bool stable = false;          // a steady pitch is heard (hz is 0 otherwise)
  double hz = 0;                // the pitch, kLowestHz .. kHighestHz
  double clarity = 0;           // this step's periodicity: 1 exactly periodic, 0 none found
  double levelDb = 0;           // RMS level of the analysed sound, dB of full scale (>= kFloorDb)
};

class PitchReadingSink {
 public:
  virtual void OnPitchReading(const PitchReading& reading) = 0;

 protected:
  ~PitchReadingSink() = default;
};

class PitchDetector {
 public:
  // The range read: B0 (30.87 Hz) to C8 (4186 Hz), each widened by a quarter
  // tone so a mistuned string at either end still reads. The top is lower at
  // low sample rates: 0.45 x the rate (3600 Hz at 8000 Hz).
  static constexpr double kLowestHz = 29.9940;
  static constexpr double kHighestHz = 4308.7;
  static constexpr std::uint32_t kStepsPerSecond = 100;
  // Steps of level remembered: a jump that takes the level no higher than
  // it was within them is a recovery (a tremolo), not an attack, unless it
  // rose from far below (PitchDetector.cpp's kRecoveryFloor).
  static constexpr std::size_t kRecentLevelSteps = 30;
  static constexpr std::uint32_t kMinRate = kLowestSampleRate;
  static constexpr std::uint32_t kMaxRate = kHighestSampleRate;
  static constexpr double kGateDb = -90;    // quieter than this is silence
  static constexpr double kFloorDb = -200;  // levelDb of digital silence
  static constexpr double kHumCents = 10;
  // Samples are nominally -1 .. 1; beyond +-kInputLimit they are clipped
  // there, and a non-finite sample counts as 0.
  static constexpr float kInputLimit = 1e4f;

  // sampleRate in Hz, kMinRate .. kMaxRate, else std::invalid_argument;
  // std::runtime_error when the FFT cannot be planned.
  explicit PitchDetector(std::uint32_t sampleRate);

  // Takes count samples (mono, in order); for every step that ends among them
  // calls sink.OnPitchReading once, in order, before returning.
  void Push(const float* samples, std::size_t count, PitchReadingSink& sink);
  // Back to the state after construction (nothing heard yet, time 0).
  void Reset();

  std::uint32_t SampleRate() const { return rate_; }
  // The highest pitch read at this rate.
  double HighestHz() const { return highestHz_; }
  std::uint64_t SamplesPushed() const { return pushed_; }

 private:
  void RunStep(PitchReadingSink& sink);
  void MarkOnsets(bool jumping, bool spectral, PitchCandidate& candidate);
  void MeasureCandidate(const PeriodEstimate& estimate, std::uint64_t since, bool attackPhase, double maxAperiodicity,
                        PitchCandidate& candidate);
  bool CopyHistory();  // into the analysis buffer; true at a level jump
  bool RoseOnSeries(double hz) const;
  bool NewSeries(std::size_t limit, bool attack, PartialEstimate& fit);
  // What a fit asks of its first partial: nothing, its band's loudest bin
  // within PartialFit::kStrongFirstDb of the strongest partial (a peak whose
  // phase agrees or not), or the partial measured there (its phase and peak
  // agreeing).
  enum class FirstPartial { kAny, kSounding, kMeasured };
  bool FitAt(double periodSamples, std::size_t limit, bool attack, FirstPartial first, PartialEstimate& fit,
             std::uint32_t leaveOut = 0, double windowPeriods = PartialFit::kWindowPeriods);

  std::uint32_t rate_;
  double highestHz_;
  PeriodAnalysis analysis_;
  PartialFit partials_;
  PitchHold hold_;
  SpectralOnset onset_;
  // The newest historyLength_ samples, newest first.
  const double* NewestFirst() const { return history_.data() + head_; }

  std::size_t historyLength_;    // N: the samples either stage reads
  std::vector<double> history_;  // those samples, a ring of N held twice (2 N)
  std::size_t head_ = 0;         // where the newest sample is (and N after it)
  std::uint64_t pushed_ = 0;
  std::uint64_t step_ = 1;       // number of the next step
  std::uint64_t nextStepEnd_ = 0;
  double dcPole_;
  double lastInput_ = 0;
  double lastOutput_ = 0;
  bool rising_ = false;          // the level was jumping at the previous step
  bool recovering_ = false;      // this step's newer half is no louder than the loudest of the last steps
  std::array<double, kRecentLevelSteps> recentEnergy_{};  // the newer half's energy, a ring of steps
  std::size_t recentNext_ = 0;
  std::uint64_t attackAt_ = 0;   // samples pushed at the last attack
  std::uint64_t risingAt_ = 0;   // ... at the last step whose level was jumping
  bool swelling_ = false;        // this step is in the attack phase only by a swell's rise
  bool startJump_ = false;       // the level jumps from the input's own quiet start
  bool startAttackSeen_ = false;
  std::uint64_t risenAt_ = UINT64_MAX / 2;  // samples pushed at the last spectral onset
  double lastHz_ = 0;         // the reading shown last
  std::uint64_t lastFoundAt_ = 0;
  double heardBeforeHz_ = 0;  // ... before the last spectral onset
  std::uint64_t pluckAt_ = 0;   // samples pushed at the latest pluck (attack or spectral onset)
  bool pluckedBefore_ = false;  // and another came before it
};

}  // namespace hm
