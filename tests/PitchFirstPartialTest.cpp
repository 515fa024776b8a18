// SPDX-License-Identifier: GPL-2.0-or-later
// The listener's reading on sounds built to test what it reads: stiff
// strings (the first partial, not the stretched series), a turning peg (lag
// and settling), a held note drifting as it rings, hum and noise before a
// note, a second string, a strum, an
// inharmonic sound, the ends of the range. All in the detector's own time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pitch/PitchDetector.hpp"
#include "sound/NoteNames.hpp"
#include "tests/PitchTestSignals.hpp"

namespace hm {
namespace {

using testing::CentsOff;
using testing::DetectAll;
using testing::Median;
using testing::StiffPluck;
using testing::StiffString;

constexpr std::uint32_t kRate = 48000;

struct Judged {
  std::vector<double> cents;  // signed, of every reading in the stretch
  int steps = 0, readings = 0;
  double first = -1;  // seconds from the start of the stretch to the first reading
};

// The readings from `from` to `to` seconds against hz.
Judged Judge(const std::vector<PitchReading>& readings, double hz, double from, double to) {
  Judged judged;
  for (const PitchReading& r : readings) {
    if (r.stable && judged.first < 0 && r.seconds >= from) judged.first = r.seconds - from;
    if (r.seconds < from || r.seconds > to) continue;
    ++judged.steps;
    if (!r.stable) continue;
    ++judged.readings;
    judged.cents.push_back(CentsOff(r.hz, hz));
  }
  return judged;
}

double WorstOf(const std::vector<double>& cents) {
  double worst = 0;
  for (double c : cents) worst = std::max(worst, std::fabs(c));
  return worst;
}

TEST(PitchFirstPartialTest, StiffStringsReadTheirFirstPartial) {
  struct Case {
    double f1, stiffness, pluckAt;
  };
  std::vector<Case> cases;
  for (double stiffness : {0.0, 1e-4, 3e-4, 1e-3}) {
    for (double pluckAt : {0.5, 0.2, 0.08}) {  // mid-string to near the bridge
      for (double f1 : {82.41, 146.83, 329.63}) cases.push_back({f1, stiffness, pluckAt});
    }
  }
  for (const Case& c : cases) {
    StiffPluck pluck;
    pluck.f1 = c.f1;
    pluck.stiffness = c.stiffness;
    pluck.pluckAt = c.pluckAt;
    pluck.seconds = 2.0;
    const std::string what = std::to_string(c.f1) + " Hz, B " + std::to_string(c.stiffness) + ", plucked at " +
                             std::to_string(c.pluckAt);
    const Judged judged = Judge(DetectAll(StiffString(pluck, kRate), kRate), c.f1, pluck.silenceBefore + 0.15, 1.8);
    EXPECT_EQ(judged.readings, judged.steps) << what;
    EXPECT_LE(std::fabs(Median(judged.cents)), 0.05) << what;
    EXPECT_LE(WorstOf(judged.cents), 1.0) << what;
  }
}

// The bass strings at the bottom of the range, their first partial weak (a
// small microphone): the reading is still the first partial.
TEST(PitchFirstPartialTest, StiffBassStringsReadAtTheBottomOfTheRange) {
  for (double f1 : {30.87, 41.20}) {
    for (double gain : {1.0, 0.1}) {
      StiffPluck pluck;
      pluck.f1 = f1;
      pluck.stiffness = 3e-4;
      pluck.firstPartialGain = gain;
      pluck.decay40dB = 4;
      pluck.seconds = 2.5;
      const std::string what = std::to_string(f1) + " Hz, first partial x" + std::to_string(gain);
      const Judged judged = Judge(DetectAll(StiffString(pluck, kRate), kRate), f1, pluck.silenceBefore + 0.4, 2.4);
      ASSERT_GT(judged.readings, 0) << what;
      EXPECT_LE(std::fabs(Median(judged.cents)), 0.5) << what;
      std::vector<double> off = judged.cents;
      for (double& c : off) c = std::fabs(c);
      std::sort(off.begin(), off.end());
      EXPECT_LE(off[off.size() * 9 / 10], 1.0) << what;
      EXPECT_GE(judged.readings, judged.steps * 9 / 10) << what;
    }
  }
}

TEST(PitchFirstPartialTest, TheTopOfTheRangeReadsWithinATenthOfACent) {
  struct Case {
    testing::Waveform waveform;
    double hz;
  };
  for (const Case& c : {Case{testing::Waveform::kSawtooth, 659.26}, Case{testing::Waveform::kSine, 4186.01}}) {
    const std::vector<float> tone = testing::SteadyTone(c.waveform, c.hz, kRate, 1.0, 0.25);
    const Judged judged = Judge(DetectAll(tone, kRate), c.hz, 0.25, 1.0);
    EXPECT_EQ(judged.readings, judged.steps) << c.hz;
    EXPECT_LE(WorstOf(judged.cents), 0.1) << c.hz;
  }
}

// A sampled string's upper partials stray from the stiff-string model: here
// partials 1 to 8 lie exactly on the harmonic series of f1 and the ninth and
// tenth run sharp of it. The reading is f1 of the first eight, not pulled.
TEST(PitchFirstPartialTest, StrayUpperPartialsDoNotMoveTheReading) {
  for (const double strayCents : {-3.0, 3.0}) {
    const double f1 = 110;
    std::vector<float> tone(static_cast<std::size_t>(1.2 * kRate));
    for (int n = 1; n <= 10; ++n) {
      const double hz = n * f1 * (n >= 9 ? std::exp2(strayCents / 1200) : 1.0);
      for (std::size_t j = 0; j < tone.size(); ++j) {
        tone[j] += static_cast<float>(0.1 / n * std::sin(2 * std::numbers::pi * hz * static_cast<double>(j) / kRate));
      }
    }
    const Judged judged = Judge(DetectAll(tone, kRate), f1, 0.4, 1.2);
    EXPECT_EQ(judged.readings, judged.steps) << strayCents;
    EXPECT_LE(WorstOf(judged.cents), 0.05) << strayCents;
  }
}

// Clean tones whose partials the window's leakage once shadowed: a weak band
// beside a strong partial took its leakage, wrapped over the lag, for a
// partial of its own, and the fit of a pure tone came out impossibly stiff (or
// a square's off the series), so these tones were never read at all.
TEST(PitchFirstPartialTest, CleanTonesReadWhereLeakageLooksLikeAPartial) {
  struct Case {
    testing::Waveform waveform;
    double hz;
  };
  const Case cases[] = {
      {testing::Waveform::kSine, 34.94},    {testing::Waveform::kSine, 46.16},   {testing::Waveform::kSine, 77.45},
      {testing::Waveform::kSine, 84.70},    {testing::Waveform::kSine, 92.64},   {testing::Waveform::kSine, 155.40},
      {testing::Waveform::kSine, 169.96},   {testing::Waveform::kSine, 185.88},  {testing::Waveform::kSquare, 38.98},
      {testing::Waveform::kSquare, 84.70},  {testing::Waveform::kSquare, 92.64}, {testing::Waveform::kSquare, 185.88},
      {testing::Waveform::kSquare, 877.77},
  };
  for (const Case& c : cases) {
    const std::vector<float> tone = testing::SteadyTone(c.waveform, c.hz, kRate, 1.2, 0.25);
    const Judged judged = Judge(DetectAll(tone, kRate), c.hz, 0.4, 1.2);
    EXPECT_EQ(judged.readings, judged.steps) << testing::WaveformName(c.waveform) << " " << c.hz;
    EXPECT_LE(WorstOf(judged.cents), 0.05) << testing::WaveformName(c.waveform) << " " << c.hz;
  }
}

// A turning peg: -30 cents to 0 over 2 s, then held for 1 s.
double Glide(double t) { return t < 0.5 ? -30.0 : t < 2.5 ? -30.0 + 15.0 * (t - 0.5) : 0.0; }

TEST(PitchFirstPartialTest, AGlideIsFollowedWithoutLagAndSettlesAtOnce) {
  for (double hz : {110.0, 196.0, 440.0}) {
    const std::vector<float> tone = testing::GlidingSawtooth(hz, Glide, kRate, 3.5, 0.25);
    const std::vector<PitchReading> readings = DetectAll(tone, kRate);
    // The lag: the mean error during the glide over its slope.
    double sum = 0;
    int count = 0;
    double largestStep = 0, previous = 0;
    bool settledOut = false;
    for (const PitchReading& r : readings) {
      if (!r.stable) {
        if (r.seconds > 0.3) settledOut = true;
        continue;
      }
      const double cents = CentsOff(r.hz, hz);
      if (r.seconds > 0.9 && r.seconds < 2.4) {
        sum += cents - Glide(r.seconds);
        ++count;
      }
      if (r.seconds >= 2.55) {
        EXPECT_NEAR(cents, 0, 1.0) << hz << " Hz at " << r.seconds << " s";
      }
      if (r.seconds >= 3.0) largestStep = std::max(largestStep, std::fabs(cents - previous));
      previous = cents;
    }
    ASSERT_GT(count, 100) << hz;
    EXPECT_FALSE(settledOut) << hz << ": the reading dropped out";
    const double lagSeconds = -(sum / count) / 15.0;
    EXPECT_LE(std::fabs(lagSeconds), 0.02) << hz;
    EXPECT_LT(largestStep, 0.3) << hz << ": held, the reading is steady";
  }
}

// A held note drifts as it rings (sampled guitars fall by a few cents in
// their first second, a nylon B3 by 2.7 cents from 0.15 to 0.65 s): the
// reading follows the pitch of the moment, not of a tenth of a second before.
double Falling(double t) { return -4.0 * t; }              // 4 cents a second
double Settling(double t) { return 4.0 * std::exp(-t / 0.4); }  // 4 cents sharp, settling
double Slow(double t) { return -1.5 * t; }

TEST(PitchFirstPartialTest, ADriftingNoteIsReadAtItsPitchOfTheMoment) {
  struct Case {
    const char* name;
    double (*cents)(double);
    double medianCents;  // of |reading - pitch at the step's end| from 0.3 s to 1.5 s
  };
  const Case cases[] = {
      // (A slope shrunk by a fixed 3 cents a second, as it once was, read
      // these 0.13 to 0.16, 0.07 to 0.08 and 0.13 cent behind.)
      {"falling 4 cents a second", Falling, 0.01},
      {"settling from 4 cents sharp", Settling, 0.04},
      {"falling 1.5 cents a second", Slow, 0.01},
  };
  for (const Case& c : cases) {
    for (double hz : {110.0, 329.63}) {
      const std::vector<float> tone = testing::GlidingSawtooth(hz, c.cents, kRate, 1.6, 0.25);
      std::vector<double> errors;
      double largestStep = 0, previous = 0;
      for (const PitchReading& r : DetectAll(tone, kRate)) {
        if (r.seconds < 0.3 || r.seconds > 1.5) continue;
        ASSERT_TRUE(r.stable) << c.name << ", " << hz << " Hz at " << r.seconds << " s";
        const double cents = CentsOff(r.hz, hz);
        errors.push_back(std::fabs(cents - c.cents(r.seconds)));
        if (r.seconds > 0.305) largestStep = std::max(largestStep, std::fabs(cents - previous));
        previous = cents;
      }
      EXPECT_LE(Median(errors), c.medianCents) << c.name << ", " << hz << " Hz";
      EXPECT_LT(largestStep, 0.3) << c.name << ", " << hz << " Hz: the reading is steady";
    }
  }
}

// What comes before a pluck: hum 30 dB below it, noise 20 and 10 dB below.
TEST(PitchFirstPartialTest, HumAndNoiseBeforeANoteShowNothingAndTheNoteReads) {
  StiffPluck pluck;
  pluck.f1 = 110;
  pluck.stiffness = 1e-4;
  pluck.silenceBefore = 1.0;
  pluck.seconds = 2.5;
  const std::vector<float> note = StiffString(pluck, kRate);
  const auto start = static_cast<std::size_t>(pluck.silenceBefore * kRate);
  const double noteRms = testing::RmsOf(note, start, start + kRate);
  enum Lead { kHum50, kHum60, kWhite20, kWhite10, kPink20 };
  for (Lead lead : {kHum50, kHum60, kWhite20, kWhite10, kPink20}) {
    std::vector<float> sound = note;
    if (lead == kHum50 || lead == kHum60) {
      const std::vector<float> hum = testing::Hum(lead == kHum50 ? 50 : 60, kRate, pluck.seconds, noteRms / 31.6);
      for (std::size_t i = 0; i < sound.size(); ++i) sound[i] += hum[i];
    } else if (lead == kPink20) {
      testing::AddPinkNoise(sound, noteRms / 10, 5);
    } else {
      testing::AddWhiteNoise(sound, noteRms / (lead == kWhite20 ? 10 : 3.16), 5);
    }
    const std::vector<PitchReading> readings = DetectAll(sound, kRate);
    const Judged before = Judge(readings, 110, 0, pluck.silenceBefore);
    EXPECT_EQ(before.readings, 0) << "lead " << lead;
    const Judged after = Judge(readings, 110, pluck.silenceBefore + 0.15, pluck.silenceBefore + 1.0);
    EXPECT_GE(after.readings, after.steps * 8 / 10) << "lead " << lead;
    EXPECT_LE(WorstOf(after.cents), 5.0) << "lead " << lead;
  }
}

TEST(PitchFirstPartialTest, HumAloneIsNoNote) {
  for (double mains : {50.0, 60.0}) {
    for (double rms : {1e-3, 1e-2}) {  // -60 and -40 dBFS
      const Judged judged = Judge(DetectAll(testing::Hum(mains, kRate, 2.0, rms), kRate), mains, 0, 2.0);
      EXPECT_EQ(judged.readings, 0) << mains << " Hz at " << rms;
    }
  }
}

// A string tuned near a hum harmonic (B3 13 cents sharp, 7 cents below 250
// Hz) plucked as the input starts: the level rises from the input's own
// quieter first samples, an onset, so it reads at once; the same note
// already sounding at the input's first sample might be hum and waits for an
// onset.
TEST(PitchFirstPartialTest, ANoteAtAHumFrequencyReadsWhenItRisesAsTheInputStarts) {
  StiffPluck pluck;
  pluck.f1 = 248.9;
  pluck.stiffness = 1e-4;
  pluck.silenceBefore = 0.01;
  const std::vector<PitchReading> plucked = DetectAll(StiffString(pluck, kRate), kRate);
  const Judged judged = Judge(plucked, pluck.f1, 0, 1.5);
  EXPECT_GE(judged.first, 0) << "no reading";
  EXPECT_LE(judged.first, 0.1);
  const std::vector<float> steady = testing::SteadyTone(testing::Waveform::kSine, pluck.f1, kRate, 1.5, 0.25);
  EXPECT_EQ(Judge(DetectAll(steady, kRate), pluck.f1, 0, 1.5).readings, 0);
}

// Quiet plucks are read.
TEST(PitchFirstPartialTest, QuietPlucksRead) {
  for (double peakDb : {-46.0, -66.0}) {
    StiffPluck pluck;
    pluck.f1 = 196;
    pluck.peak = std::pow(10.0, peakDb / 20);
    pluck.seconds = 1.5;
    const Judged judged = Judge(DetectAll(StiffString(pluck, kRate), kRate), 196, 0.35, 1.4);
    EXPECT_GE(judged.readings, judged.steps * 8 / 10) << peakDb;
    EXPECT_LE(WorstOf(judged.cents), 1.0) << peakDb;
  }
}

// A second string rings 20 dB below the one plucked: the plucked one is read,
// in its own octave, while it rings.
TEST(PitchFirstPartialTest, AQuieterSecondStringDoesNotTakeOver) {
  struct Case {
    double plucked, other;
  };
  // (In the last three the second string is the octave below: the two make
  // that octave's series, whose odd partials alone are the quiet string's.)
  for (const Case& c : {Case{110.0, 164.81}, Case{110.0, 82.41}, Case{196.0, 146.83}, Case{82.41, 123.47},
                        Case{164.81, 82.41}, Case{220.0, 110.0}, Case{293.66, 146.83}}) {
    StiffPluck pluck;
    pluck.f1 = c.plucked;
    pluck.stiffness = 1e-4;
    pluck.seconds = 2.5;
    StiffPluck ringing = pluck;
    ringing.f1 = c.other;
    ringing.silenceBefore = 0.05;
    ringing.decay40dB = pluck.decay40dB;  // so it stays 20 dB below
    ringing.peak = pluck.peak / 10;
    ringing.seed = 2;
    std::vector<float> sound = StiffString(pluck, kRate);
    const std::vector<float> other = StiffString(ringing, kRate);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] += other[i];
    const Judged judged = Judge(DetectAll(sound, kRate), c.plucked, pluck.silenceBefore + 0.15, 2.0);
    const std::string what = std::to_string(c.plucked) + " Hz with " + std::to_string(c.other) + " Hz";
    int named = 0;
    for (double cents : judged.cents) named += std::fabs(cents) < 50 ? 1 : 0;
    EXPECT_EQ(named, judged.readings) << what << ": another note shown";
    EXPECT_GE(named, judged.steps * 99 / 100) << what;
  }
}

// Strings tuned one after another: the next string plucked while the one
// before rings on as loud (or 6 dB louder), so that the level hardly rises.
// No step after the new pluck shows a note that is neither string (their
// common period: A1 under an E2 and an A2, D1 under an A2 and a D3, G1
// under a G3 and a B3), and the new string is named within 200 ms and in
// most steps of the 0.6 s after. An A2 6 dB below an E2 (their common period below the
// range, their partials 27.5 Hz apart) reads nothing rather than a wrong
// note. A G2 as loud as the D2 under it, its first partial weakened or
// not, reads no G#2 from the loose fits of the two strings' mix after its
// pluck.
TEST(PitchFirstPartialTest, ANewStringOverTheOneStillRingingIsRead) {
  struct Case {
    double ringing, plucked, quieterDb;
    bool named;
    double firstGain = 1;  // the new string's first partial
  };
  const Case cases[] = {{82.41, 110.0, 0, true},         {82.41, 110.0, 6, false},   {110.0, 146.83, 0, true},
                        {110.0, 146.83, 6, true},        {146.83, 196.0, 0, true},   {146.83, 196.0, 6, true},
                        {196.0, 246.94, 0, true},        {246.94, 329.63, 6, true},  {146.83, 110.0, 0, true},
                        {110.0, 82.41, 0, true},         {73.42, 98.0, 0, true, 0.03},
                        {73.42, 98.0, 0, true},     {220.0, 293.66, 0, true},   {246.94, 329.63, 0, true},
                        {82.41, 164.81, 0, true},        {110.0, 220.0, 0, true},    {82.41, 82.41, 0, true},
                        {82.41, 329.63, 0, true}};
  constexpr double kSecond = 1.2;  // seconds: the new pluck
  constexpr double kJudged = 0.6;  // seconds after it judged (as long as a string is tuned for)
  for (const Case& c : cases) {
    StiffPluck first;
    first.f1 = c.ringing;
    first.stiffness = 1e-4;
    first.decay40dB = 6;
    first.seconds = 2.4;
    StiffPluck next = first;
    next.f1 = c.plucked;
    next.silenceBefore = kSecond;
    next.peak = first.peak * std::pow(10.0, -c.quieterDb / 20);
    next.seed = 2;
    next.firstPartialGain = c.firstGain;
    std::vector<float> sound = StiffString(first, kRate);
    const std::vector<float> later = StiffString(next, kRate);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] += later[i];
    const std::string what = std::to_string(c.plucked) + " Hz over " + std::to_string(c.ringing) + " Hz, " +
                             std::to_string(c.quieterDb) + " dB quieter, first partial x " + std::to_string(c.firstGain);
    int named = 0, steps = 0;
    double firstNamed = -1;
    for (const PitchReading& r : DetectAll(sound, kRate)) {
      if (r.seconds < kSecond + 0.02 || r.seconds > kSecond + kJudged) continue;
      ++steps;
      if (!r.stable) continue;
      const bool isNew = std::fabs(CentsOff(r.hz, c.plucked)) < 50;
      EXPECT_TRUE(isNew || std::fabs(CentsOff(r.hz, c.ringing)) < 50) << what << ": " << r.hz << " Hz at " << r.seconds;
      if (isNew && firstNamed < 0) firstNamed = r.seconds - kSecond;
      named += isNew ? 1 : 0;
    }
    if (!c.named) continue;
    EXPECT_GE(firstNamed, 0) << what;
    EXPECT_LE(firstNamed, 0.2) << what;
    EXPECT_GE(named, steps * 7 / 10) << what;
  }
}

// Six strings strummed 15 ms apart: no reading, or one of the strings.
// A harmonic's tone (its partials 1, 3 and 5, as a string touched at a node
// gives them) swelling in through its pluck's noise: it rises by 40 dB,
// evenly in dB, over riseSeconds after 0.2 s of silence, under white noise
// of noise x its full peak fading with a 50 ms time constant.
std::vector<float> SwellingTone(double hz, double riseSeconds, double noise, std::uint32_t seed) {
  constexpr double kSilence = 0.2, kSeconds = 1.0, kPeak = 0.3;
  std::vector<float> sound(static_cast<std::size_t>(kSeconds * kRate), 0.0f);
  std::mt19937 random(seed);
  const auto start = static_cast<std::size_t>(kSilence * kRate);
  for (std::size_t i = start; i < sound.size(); ++i) {
    const double t = static_cast<double>(i - start) / kRate;
    const double level = std::pow(10.0, 2.0 * (std::min(1.0, t / riseSeconds) - 1.0));
    double x = 0;
    for (const auto& [n, gain] : {std::pair{1, 1.0}, std::pair{3, 0.3}, std::pair{5, 0.1}}) {
      x += gain * std::sin(2.0 * std::numbers::pi * n * hz * t);
    }
    const double hiss = noise * std::exp(-t / 0.05) * (2.0 * random() / 4294967295.0 - 1.0);
    sound[i] = static_cast<float>(kPeak * (level * x + hiss));
  }
  return sound;
}

// The swelling tone reads within 100 ms of the moment it comes within 20 dB
// of its full level (half way through its rise), naming its note from the
// first reading on.
TEST(PitchFirstPartialTest, ASwellingToneReadsWithinATenthOfASecondOfItsFullLevel) {
  struct Case {
    double hz, riseSeconds, noise;
  };
  const Case cases[] = {
      {246.94, 0.08, 0.0}, {246.94, 0.12, 1.0}, {329.63, 0.08, 0.3}, {329.63, 0.1, 1.0},
      {440.0, 0.1, 0.3},   {440.0, 0.12, 1.0},  {587.33, 0.08, 1.0}, {587.33, 0.12, 0.3},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.hz) + " Hz rising over " + std::to_string(c.riseSeconds) +
                             " s, noise " + std::to_string(c.noise);
    const double nearFull = 0.2 + c.riseSeconds / 2;
    const std::vector<PitchReading> readings = DetectAll(SwellingTone(c.hz, c.riseSeconds, c.noise, 7), kRate);
    const Judged judged = Judge(readings, c.hz, nearFull, 0.6);
    EXPECT_GE(judged.first, 0) << what;
    EXPECT_LE(judged.first, 0.1 + 1e-9) << what;
    EXPECT_LE(WorstOf(judged.cents), 35) << what << ": not its note";
    const Judged held = Judge(readings, c.hz, nearFull + 0.1, 0.6);
    EXPECT_EQ(held.readings, held.steps) << what;
    EXPECT_LE(WorstOf(held.cents), 5.0) << what;
  }
}

// What swells in without a string shows nothing: noise rising by 40 dB over
// 150 ms (so that the attack's allowances last past its rise), plain or
// through the clipper.
TEST(PitchFirstPartialTest, SwellingNoiseShowsNothing) {
  for (bool clipped : {false, true}) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      std::vector<float> sound(kRate, 0.0f);
      std::mt19937 random(seed);
      const auto start = static_cast<std::size_t>(0.2 * kRate);
      for (std::size_t i = start; i < sound.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        const double noise = 0.3 * std::pow(10.0, 2.0 * (std::min(1.0, t / 0.15) - 1.0)) *
                             (2.0 * random() / 4294967295.0 - 1.0);
        sound[i] = static_cast<float>(clipped ? std::clamp(30.0 * noise, -0.5, 0.5) : noise);
      }
      int shown = 0;
      for (const PitchReading& r : DetectAll(sound, kRate)) shown += r.stable ? 1 : 0;
      EXPECT_EQ(shown, 0) << (clipped ? "clipped" : "plain") << " noise, seed " << seed;
    }
  }
}

void StrumReadsItsStrings(const double (&strings)[6]);

TEST(PitchFirstPartialTest, AStrumShowsNothingOrAStringOfTheChord) {
  // E major's common period lies below the range; G's and A's (49 and 55
  // Hz) within it, with their first partial missing.
  const double chords[][6] = {{82.41, 110.0, 146.83, 196.0, 246.94, 329.63},
                              {98.0, 123.47, 146.83, 196.0, 246.94, 392.0},
                              {110.0, 164.81, 220.0, 277.18, 329.63, 440.0}};
  for (const auto& strings : chords) {
    StrumReadsItsStrings(strings);
  }
}

// An overdriven string: a very stiff string plucked near the bridge through
// a soft clipper, 24 dB of gain. Its products of distortion share the
// partials' bands and scatter their phases, so the fit strays from the model
// by more than a clean string's; the string still reads in every step, its
// own note (the products of partials so stretched, a difference tone in the
// first partial's band among them, 5 cents and more above it, move the
// reading by up to about 15 cents).
TEST(PitchFirstPartialTest, AnOverdrivenStringReads) {
  for (double f1 : {110.0, 196.0, 329.63}) {
    StiffPluck pluck;
    pluck.f1 = f1;
    pluck.stiffness = 1e-3;
    pluck.pluckAt = 0.08;
    pluck.peak = 0.5;
    std::vector<float> sound = StiffString(pluck, kRate);
    for (float& x : sound) x = static_cast<float>(0.5 * std::tanh(16.0 * x));
    const Judged judged = Judge(DetectAll(sound, kRate), f1, pluck.silenceBefore + 0.15, 1.5);
    EXPECT_EQ(judged.readings, judged.steps) << f1;
    EXPECT_LE(WorstOf(judged.cents), 20) << f1;
  }
}

// A distorted pluck: a stiff string plucked near the bridge with a long,
// noisy pick (white noise noiseLevel times the string's peak, fading with a
// 40 ms time constant) through a hard clipper at 30 dB of gain, so that in
// its first tenth of a second the sound is far from periodic.
std::vector<float> DistortedPluck(double f1, double noiseLevel, std::uint32_t seed) {
  StiffPluck pluck;
  pluck.f1 = f1;
  pluck.stiffness = 1e-3;
  pluck.pluckAt = 0.08;
  pluck.peak = 0.5;
  pluck.attackNoise = 0;
  pluck.seconds = 1.2;
  pluck.seed = seed;
  std::vector<float> sound = StiffString(pluck, kRate);
  std::mt19937 random(seed);
  const auto start = static_cast<std::size_t>(pluck.silenceBefore * kRate);
  for (std::size_t i = start; i < sound.size(); ++i) {
    const double t = static_cast<double>(i - start) / kRate;
    const double noise = noiseLevel * pluck.peak * std::exp(-t / 0.04) * (2.0 * random() / 4294967295.0 - 1.0);
    sound[i] = static_cast<float>(std::clamp(30.0 * (sound[i] + noise), -0.5, 0.5));
  }
  return sound;
}

// In a distorted pluck's first tenth of a second the coarse stage's d'
// stays at 0.3 to 0.7 and the fits stray by 15 to 40 cents: the detector
// takes such periods and fits as rough candidates in the first 120 ms after
// an attack. The pluck then reads within 100 ms, naming its note from the
// first reading on (before, 110 to 120 ms).
TEST(PitchFirstPartialTest, ADistortedPluckReadsWithinATenthOfASecond) {
  constexpr double kPluckAt = 0.2;  // StiffPluck's silence before the note
  for (double f1 : {61.74, 73.42, 82.41, 110.0, 146.83, 196.0, 246.94}) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      const std::string what = std::to_string(f1) + " Hz, seed " + std::to_string(seed);
      const Judged judged = Judge(DetectAll(DistortedPluck(f1, 2.0, seed), kRate), f1, kPluckAt, kPluckAt + 0.15);
      EXPECT_GE(judged.first, 0) << what;
      EXPECT_LE(judged.first, 0.1 + 1e-9) << what;
      EXPECT_LE(WorstOf(judged.cents), 35) << what << ": not its note";
    }
  }
}

// A stiff string at f1 with a short tone of ratio x f1 under its attack
// (decaying with time constant tau, level x the string's peak): the string
// reads within 100 ms of its pluck and every reading of the judged seconds
// after it is the string's note.
void ExpectTheStringFromItsFirstReading(double f1, double ratio, double tau, double level, double seconds,
                                        double judgedSeconds, const std::string& tone) {
  StiffPluck pluck;
  pluck.f1 = f1;
  pluck.stiffness = 1e-4;
  pluck.seconds = seconds;
  std::vector<float> sound = StiffString(pluck, kRate);
  const auto start = static_cast<std::size_t>(pluck.silenceBefore * kRate);
  for (std::size_t i = start; i < sound.size(); ++i) {
    const double t = static_cast<double>(i - start) / kRate;
    const double ring = std::exp(-t / tau) * std::sin(2 * std::numbers::pi * ratio * f1 * t);
    sound[i] += static_cast<float>(level * pluck.peak * ring);
  }
  const std::string what = std::to_string(f1) + " Hz, " + tone + " x" + std::to_string(level);
  const Judged judged =
      Judge(DetectAll(sound, kRate), f1, pluck.silenceBefore, pluck.silenceBefore + judgedSeconds);
  EXPECT_GE(judged.first, 0) << what;
  EXPECT_LE(judged.first, 0.1 + 1e-9) << what;
  EXPECT_LE(WorstOf(judged.cents), 35) << what << ": not its note";
}

// A pluck whose attack rings a loud resonance near its 19th partial
// (fading with a 50 ms time constant, up to 4 times the string's peak): the
// difference function dips deepest at the resonance's period, whose fit is
// a lone partial. The next deepest dip's fit, the string's, is read instead,
// within 100 ms and never the resonance.
TEST(PitchFirstPartialTest, AResonanceInTheAttackIsNotTheNote) {
  for (double level : {1.0, 2.0, 4.0}) {
    for (double f1 : {110.0, 146.83}) {
      ExpectTheStringFromItsFirstReading(f1, 19.02, 0.05, level, 1.0, 0.15, "resonance");
    }
  }
}

// A short low sound an octave under the string as it is plucked (the body's
// thump, a sympathetic string) is not the note: the string's odd partials
// from the low sound's point of view are missing.
TEST(PitchFirstPartialTest, AThumpAnOctaveDownInTheAttackIsNotTheNote) {
  for (double level : {0.5, 1.0}) {
    for (double f1 : {440.0, 293.66}) {
      ExpectTheStringFromItsFirstReading(f1, 0.5, 0.015, level, 0.8, 0.5, "thump");
    }
  }
}

// A string with others ringing on under it (a slapped bass's D2 with its
// open E1, at a tenth and at 0.3 of the D2's peak, and the A string's
// partial at 1.5 times the D2 sounding): the period the D2 shares with that
// partial is the D1 below, and the E1, two semitones from that D1, is no
// partial of its series. The D2 reads in nine steps of ten from 150 ms on,
// and nothing else does (before, the E1 held the D1's first band and the
// fit failed there).
TEST(PitchFirstPartialTest, AStringOverOthersRingingUnderItReads) {
  for (double low : {0.1, 0.3}) {
    StiffPluck pluck;
    pluck.f1 = 73.42;
    pluck.stiffness = 1e-4;
    pluck.seconds = 1.5;
    std::vector<float> sound = StiffString(pluck, kRate);
    const auto start = static_cast<std::size_t>(pluck.silenceBefore * kRate);
    for (std::size_t i = start; i < sound.size(); ++i) {
      const double t = static_cast<double>(i - start) / kRate;
      const double ring = low * std::sin(2 * std::numbers::pi * 41.2 * t) + 0.03 * std::sin(2 * std::numbers::pi * 110.0 * t);
      sound[i] += static_cast<float>(pluck.peak * std::exp(-t / 2.0) * ring);
    }
    const std::string what = "E1 x" + std::to_string(low);
    const Judged judged = Judge(DetectAll(sound, kRate), pluck.f1, pluck.silenceBefore + 0.15, 1.4);
    EXPECT_GE(judged.readings, judged.steps * 9 / 10) << what;
    EXPECT_LE(WorstOf(judged.cents), 5) << what;
  }
}

// The same attack without a string, a burst of noise through the clipper,
// shows nothing.
TEST(PitchFirstPartialTest, ADistortedNoiseBurstShowsNothing) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    std::vector<float> sound = DistortedPluck(110.0, 2.0, seed);
    std::mt19937 random(seed);
    const auto start = static_cast<std::size_t>(0.2 * kRate);
    for (std::size_t i = start; i < sound.size(); ++i) {
      const double t = static_cast<double>(i - start) / kRate;
      const double noise = std::exp(-t / 0.04) * (2.0 * random() / 4294967295.0 - 1.0);
      sound[i] = static_cast<float>(std::clamp(30.0 * noise, -0.5, 0.5));
    }
    int shown = 0;
    for (const PitchReading& r : DetectAll(sound, kRate)) shown += r.stable ? 1 : 0;
    EXPECT_EQ(shown, 0) << "seed " << seed;
  }
}

void StrumReadsItsStrings(const double (&strings)[6]) {
  std::vector<float> sound;
  for (int i = 0; i < 6; ++i) {
    StiffPluck pluck;
    pluck.f1 = strings[i];
    pluck.stiffness = 1e-4;
    pluck.silenceBefore = 0.2 + 0.015 * i;
    pluck.seconds = 2.0;
    pluck.peak = 0.15;
    pluck.seed = static_cast<std::uint32_t>(i + 1);
    const std::vector<float> one = StiffString(pluck, kRate);
    if (sound.empty()) sound.assign(one.size(), 0.0f);
    for (std::size_t n = 0; n < sound.size(); ++n) sound[n] += one[n];
  }
  for (const PitchReading& r : DetectAll(sound, kRate)) {
    if (!r.stable) continue;
    double nearest = 1e9;
    for (double s : strings) nearest = std::min(nearest, std::fabs(CentsOff(r.hz, s)));
    EXPECT_LE(nearest, 2.0) << strings[0] << " Hz chord, " << r.seconds << " s: " << r.hz << " Hz";
  }
}

// A sound with a period-like start but partials off any harmonic series (a
// bell's): the fine stage finds no string, so nothing is shown, never the
// rough period.
TEST(PitchFirstPartialTest, AnInharmonicSoundShowsNothing) {
  const double ratios[] = {1.0, 2.32, 3.87, 5.41, 6.93};
  std::vector<float> sound(2 * kRate, 0.0f);
  for (double ratio : ratios) {
    const std::vector<float> partial = testing::SteadyTone(testing::Waveform::kSine, 180.0 * ratio, kRate, 2.0, 0.1 / ratio);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] += partial[i];
  }
  int shown = 0;
  for (const PitchReading& r : DetectAll(sound, kRate)) shown += r.stable ? 1 : 0;
  EXPECT_EQ(shown, 0);
}

// An overdriven string swelling in (a volume pedal after the distortion:
// 40 dB, evenly in dB, over 100 to 200 ms) reads within 50 ms of coming
// within 20 dB of its full level, and the attack's allowances, lasting past
// its rise, let no loose fit move its readings in the 300 ms that follow.
TEST(PitchFirstPartialTest, AnOverdrivenSwellReadsAtOnceAndSteadily) {
  for (double rise : {0.1, 0.15, 0.2}) {
    for (double f1 : {110.0, 146.83}) {
      for (std::uint32_t seed : {1u, 2u}) {
        std::vector<float> sound = DistortedPluck(f1, 2.0, seed);
        const auto start = static_cast<std::size_t>(0.2 * kRate);
        for (std::size_t i = start; i < sound.size(); ++i) {
          const double t = static_cast<double>(i - start) / kRate;
          sound[i] = static_cast<float>(sound[i] * std::pow(10.0, 2.0 * (std::min(1.0, t / rise) - 1.0)));
        }
        const std::string what = std::to_string(f1) + " Hz rising over " + std::to_string(rise) + " s, seed " +
                                 std::to_string(seed);
        const double nearFull = 0.2 + rise / 2;
        const Judged judged = Judge(DetectAll(sound, kRate), f1, nearFull, nearFull + 0.3);
        EXPECT_GE(judged.first, 0) << what;
        EXPECT_LE(judged.first, 0.05 + 1e-9) << what;
        EXPECT_LE(WorstOf(judged.cents), 12) << what;
      }
    }
  }
}

}  // namespace
}  // namespace hm
