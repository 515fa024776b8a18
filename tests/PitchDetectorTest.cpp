// SPDX-License-Identifier: GPL-2.0-or-later
// The pitch detector on sounds of exactly known pitch (band-limited tones,
// with and without noise, and plucked strings), on sounds without a pitch,
// and its steps; the reading's hold on its own; the note names.
#include "pitch/PitchDetector.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sound/NoteNames.hpp"
#include "pitch/PitchHold.hpp"
#include "tests/PitchTestSignals.hpp"

namespace hm {
namespace {

using testing::CentsOff;
using testing::DetectAll;
using testing::Median;
using testing::Pluck;
using testing::PluckedString;
using testing::SteadyTone;
using testing::Waveform;

// Runs the pitch detector on generated sounds and judges the readings, one for each 10 ms step.
// DetectAll turns a sound into its list of readings; a test then passes over the time needed to
// settle and checks for unstable steps and for readings too many cents away. Longer scenes are
// made by adding, cutting or joining sample vectors of the same rate. The PitchHold tests use no
// sound: they hand candidates straight to Step, so that a rule of the hold is seen alone. The note
// names come first, since the plucked-string test relies on FindNearestNote.
constexpr double kToneRms = 0.25;
constexpr double kSteadyFrom = 0.25;     // seconds: the steady-tone goals hold from here on
constexpr double kOctaveErrorCents = 50;  // a reading further off is another note

// ---- note names ------------------------------------------------------------

TEST(NoteNamesTest, NearestNoteAndCents) {
  struct Case {
    double hz, a4;
    const char* name;
    int midi;
    double cents;
  };
  // Cents are 1200 * log2(hz / noteHz): 112 Hz against A2 at 110 gives +31.194, and 440 Hz against
  // an A4 of 442 gives -7.851.
  const Case cases[] = {
      {440, 440, "A4", 69, 0},
      {110, 440, "A2", 45, 0},
      {82.406889, 440, "E2", 40, 0},
      {185.0, 440, "F#3", 54, 0.0261},
      {27.5, 440, "A0", 21, 0},
      {4186.009, 440, "C8", 108, 0},
      {8.175799, 440, "C-1", 0, 0},
      {112.0, 440, "A2", 45, 31.194},
      {107.0, 440, "A2", 45, -47.871},
      {440, 442, "A4", 69, -7.851},
      {442, 442, "A4", 69, 0},
      {440.0 * std::exp2(0.5 / 12.0), 440, "A#4", 70, -50},  // halfway goes up
  };
  for (const Case& c : cases) {
    const NearestNote note = FindNearestNote(c.hz, c.a4);
    EXPECT_EQ(note.name, c.name) << c.hz << " Hz";
    EXPECT_EQ(note.midiNote, c.midi) << c.hz << " Hz";
    EXPECT_NEAR(note.cents, c.cents, 0.001) << c.hz << " Hz";
    // Note 69 is A4 and 12 notes make an octave, so note 45 lies 24 below it: 440 * 2^(-24/12) =
    // 110 Hz.
    EXPECT_NEAR(note.noteHz, c.a4 * std::exp2((c.midi - 69) / 12.0), 1e-9) << c.hz << " Hz";
  }
}

TEST(NoteNamesTest, NamesAndCentsAsShown) {
  // The octave is the note number divided by 12, rounded down, less one. Rounding down matters
  // below zero: -1 belongs to octave -2, where a division that truncates would give -1.
  const std::pair<int, const char*> names[] = {{0, "C-1"}, {11, "B-1"}, {-1, "B-2"}, {-12, "C-2"},
                                               {61, "C#4"}, {66, "F#4"}, {127, "G9"}};
  for (const auto& [midi, name] : names) EXPECT_EQ(NoteName(midi), name) << midi;
  // The sign belongs to the rounded value: -0.004 rounds to zero and is shown as +0.00, not -0.00.
  const std::pair<double, const char*> cents[] = {{3.906, "+3.91"}, {-0.5, "-0.50"}, {-0.004, "+0.00"},
                                                  {0, "+0.00"}, {49.999, "+50.00"}, {-49.5, "-49.50"}};
  for (const auto& [value, text] : cents) EXPECT_EQ(FormatCents(value), text) << value;
  EXPECT_NEAR(CentsBetween(440, 880), 1200, 1e-9);
}

TEST(NoteNamesTest, RejectsFrequenciesThatAreNone) {
  // NaN compares false with everything, so a test for "zero or less" alone would let it through.
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(FindNearestNote(bad), std::invalid_argument) << bad;
    EXPECT_THROW(FindNearestNote(440, bad), std::invalid_argument) << bad;
    EXPECT_THROW(CentsBetween(bad, 440), std::invalid_argument) << bad;
  }
}

// ---- steady tones -------------------------------------------------------------

struct ToneCase {
  Waveform waveform;
  double hz;
  std::uint32_t rate;
};

std::string Describe(const ToneCase& c, bool noisy) {
  // The 20 dB is fixed text and has to match the noise the calling test adds, a tenth of the
  // tone's RMS.
  return std::string(testing::WaveformName(c.waveform)) + " " + std::to_string(c.hz) + " Hz at " +
         std::to_string(c.rate) + (noisy ? ", noise 20 dB below" : "");
}

// Every step from kSteadyFrom on reads the tone, none an octave (or any note)
// off, and the median of the errors is at most medianCents.
void ExpectSteadyReadings(const std::vector<float>& samples, const ToneCase& c, double medianCents,
                          const std::string& what) {
  std::vector<double> errors;
  int unstable = 0, wrongNote = 0;
  for (const PitchReading& r : DetectAll(samples, c.rate)) {
    if (r.seconds < kSteadyFrom) continue;
    // A step without a reading has no error to measure; it is counted instead, and the count must
    // end at zero.
    if (!r.stable) {
      ++unstable;
      continue;
    }
    const double error = std::fabs(CentsOff(r.hz, c.hz));
    // The median alone would hide a few readings an octave off, so these are counted apart and
    // none is allowed.
    if (error > kOctaveErrorCents) ++wrongNote;
    errors.push_back(error);
  }
  EXPECT_EQ(unstable, 0) << what;
  EXPECT_EQ(wrongNote, 0) << what;
  EXPECT_FALSE(errors.empty()) << what;
  EXPECT_LE(Median(errors), medianCents) << what;
}

TEST(PitchDetectorTest, SteadyTonesReadWithinHundredthsOfACent) {
  std::vector<ToneCase> cases;
  for (Waveform w : {Waveform::kSine, Waveform::kSquare, Waveform::kSawtooth}) {
    for (double hz : {40.0, 55.0, 82.41, 97.3, 146.83, 246.94, 329.63, 440.0, 713.7, 1046.5, 1400.0}) {
      cases.push_back({w, hz, 48000});
    }
    // The other rates get three frequencies across the range. At 8000 Hz a period of 1400 Hz is
    // only 5.7 samples long, so a hundredth of a cent depends on what lies between samples.
    for (double hz : {40.0, 196.0, 1400.0}) {
      cases.push_back({w, hz, 44100});
      cases.push_back({w, hz, 96000});
      cases.push_back({w, hz, 8000});
    }
  }
  for (const ToneCase& c : cases) {
    std::vector<float> tone = SteadyTone(c.waveform, c.hz, c.rate, 1.0, kToneRms);
    ExpectSteadyReadings(tone, c, 0.05, Describe(c, false));
    // The noise goes on top of the tone just checked, so the order of the two checks matters. A
    // tenth of the RMS is 20 dB down.
    testing::AddWhiteNoise(tone, kToneRms / 10, 7);
    ExpectSteadyReadings(tone, c, 0.5, Describe(c, true));
  }
}

// ---- plucked strings --------------------------------------------------------

TEST(PitchDetectorTest, PluckedStringsReadTheirNoteWithinACent) {
  struct Case {
    double hz;
    double decay40dB;
    std::uint32_t rate;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {82.41, 3.0, 48000, 1}, {82.41, 3.0, 48000, 2}, {110.0, 3.0, 48000, 3}, {146.83, 2.5, 48000, 4},
      {196.0, 2.5, 48000, 5}, {246.94, 2.0, 48000, 6}, {329.63, 2.0, 48000, 7}, {41.2, 3.0, 48000, 8},
      {55.0, 3.0, 48000, 9},  {98.7, 3.0, 48000, 10},  {440.0, 1.5, 48000, 11}, {659.26, 1.2, 48000, 12},
      {880.0, 1.0, 48000, 13}, {1318.5, 1.0, 48000, 14}, {82.41, 3.0, 44100, 15}, {329.63, 2.0, 44100, 16},
      {110.0, 3.0, 96000, 17}, {659.26, 1.2, 96000, 18},
  };
  for (const Case& c : cases) {
    Pluck pluck;
    pluck.hz = c.hz;
    pluck.decay40dB = c.decay40dB;
    // The sound runs 0.2 s past the requested decay, so the input does not stop right where the
    // checks do.
    pluck.seconds = pluck.silenceBefore + c.decay40dB + 0.2;
    pluck.seed = c.seed;
    const testing::PluckedSound sound = PluckedString(pluck, c.rate);
    const std::string expected = FindNearestNote(c.hz).name;
    const std::string what = std::to_string(c.hz) + " Hz at " + std::to_string(c.rate) + ", seed " + std::to_string(c.seed);

    // -1 marks that no reading has come yet. Times in this loop count from the pluck, not from the
    // start of the sound.
    double first = -1;
    int unstable = 0, wrongNote = 0, offByMoreThanACent = 0, readings = 0;
    for (const PitchReading& r : DetectAll(sound.samples, c.rate)) {
      const double sincePluck = r.seconds - pluck.silenceBefore;
      if (sincePluck < 0) {
        // The silence before the pluck must give no reading, which also keeps such a reading from
        // being taken for the first one.
        EXPECT_FALSE(r.stable) << what << ": a reading before the pluck";
        continue;
      }
      if (r.stable && first < 0) first = sincePluck;
      // The strict checks cover the part from 150 ms after the pluck until the decay time reported
      // with the sound. The time to the first reading is judged separately.
      if (sincePluck < 0.15 || sincePluck > sound.decay40dB) continue;
      ++readings;
      if (!r.stable) {
        ++unstable;
        continue;
      }
      // The name is checked as well as the cents, so a failure shows whether the note was wrong or
      // just slightly off.
      if (FindNearestNote(r.hz).name != expected) ++wrongNote;
      if (std::fabs(CentsOff(r.hz, c.hz)) > 1.0) ++offByMoreThanACent;
    }
    EXPECT_GE(first, 0) << what;
    // Below B1 the partials need longer windows: 200 ms there.
    EXPECT_LE(first, c.hz >= 61.7 ? 0.1 : 0.2) << what << ": the first reading comes late";
    // Guards the three zero counts below against passing because nothing was looked at. With 10 ms
    // steps a decay of 1 s leaves about 85 steps.
    EXPECT_GT(readings, 50) << what;
    EXPECT_EQ(unstable, 0) << what;
    EXPECT_EQ(wrongNote, 0) << what;
    EXPECT_EQ(offByMoreThanACent, 0) << what;
  }
}

// A string plucked again while it rings: the reading holds through the
// attack; then another string: the reading moves to it without showing any
// third note on the way.
TEST(PitchDetectorTest, ReadingHoldsThroughAnAttackAndMovesToANewString) {
  constexpr std::uint32_t kRate = 48000;
  Pluck first;
  first.hz = 110.0;
  first.seconds = 3.0;
  std::vector<float> samples = PluckedString(first, kRate).samples;
  Pluck again = first;
  // The copy keeps the first string's pitch and length, so both vectors have the same number of
  // samples; the start and the seed are what differ.
  again.silenceBefore = 1.2;
  again.seed = 2;
  const std::vector<float> replucked = PluckedString(again, kRate).samples;
  // Adding lets the first pluck ring on underneath, and the silence before the second leaves the
  // first 1.2 s unchanged.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += replucked[i];
  // At 2 s the A string is damped at once and the low E sounds.
  const auto change = static_cast<std::size_t>(2.0 * kRate);
  Pluck low;
  low.hz = 82.41;
  low.silenceBefore = 2.0;
  low.seconds = 3.0;
  low.seed = 3;
  const std::vector<float> lowString = PluckedString(low, kRate).samples;
  // Overwrites where the second pluck was added, so nothing of the A string sounds after 2 s.
  // Equal lengths keep the index valid in both vectors.
  for (std::size_t i = change; i < samples.size(); ++i) samples[i] = lowString[i];

  double switchedAt = -1;
  for (const PitchReading& r : DetectAll(samples, kRate)) {
    if (r.seconds < 0.35) continue;
    const std::string at = std::to_string(r.seconds) + " s";
    // The reading may be absent only in the 100 ms after the change; the second pluck at 1.2 s may
    // not interrupt it at all.
    ASSERT_TRUE(r.stable || (r.seconds > 2.0 && r.seconds < 2.1)) << at;
    if (!r.stable) continue;
    if (r.seconds < 2.0) {
      EXPECT_NEAR(CentsOff(r.hz, first.hz), 0, 1.0) << at;
    } else {
      const double offLow = CentsOff(r.hz, low.hz);
      // Either string within a cent will do while the reading moves over. The two are 500 cents
      // apart, so a value in between satisfies neither.
      EXPECT_TRUE(std::fabs(CentsOff(r.hz, first.hz)) < 1.0 || std::fabs(offLow) < 1.0) << at << ": " << r.hz << " Hz";
      if (switchedAt < 0 && std::fabs(offLow) < 1.0) switchedAt = r.seconds;
    }
  }
  EXPECT_GT(switchedAt, 2.0);
  EXPECT_LE(switchedAt, 2.1);
}

// A string damped at once, and a quarter of a second later another plucked
// 6 and 12 dB softer: the new string reads within 120 ms of its pluck (a
// quieter pluck than the one just before still rises from the silence the
// damping left, so it is an attack, not a level coming back).
TEST(PitchDetectorTest, ASofterStringAfterADampedOneReadsAtOnce) {
  constexpr std::uint32_t kRate = 48000;
  for (double softerDb : {6.0, 12.0}) {
    testing::StiffPluck low;
    low.f1 = 82.41;
    low.seconds = 1.5;
    std::vector<float> samples = testing::StiffString(low, kRate);
    // At 48000 Hz the damping starts at sample 24000 and the fade lasts 1440 samples, 30 ms.
    const auto damped = static_cast<std::size_t>(0.5 * kRate), fade = static_cast<std::size_t>(kRate * 3 / 100);
    for (std::size_t i = damped; i < samples.size(); ++i) {
      // A straight ramp: factor 1 at the first damped sample, 0.5 after 720 samples, and 0 from
      // 1440 on. Cutting the string off in one sample would make a click.
      samples[i] *= i < damped + fade ? static_cast<float>(1.0 - static_cast<double>(i - damped) / static_cast<double>(fade)) : 0.0f;
    }
    testing::StiffPluck next;
    next.f1 = 110.0;
    // A quarter of a second after the damping starts, so 0.22 s of silence lies between the end of
    // the fade and the new pluck.
    next.silenceBefore = 0.75;
    next.seconds = 1.5;
    // 6 dB softer is a factor of 0.501 and 12 dB softer a factor of 0.251.
    next.peak = low.peak * std::pow(10.0, -softerDb / 20);
    next.seed = 2;
    const std::vector<float> nextString = testing::StiffString(next, kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += nextString[i];
    double readAt = -1;
    for (const PitchReading& r : DetectAll(samples, kRate)) {
      if (!r.stable || r.seconds < next.silenceBefore) continue;
      // The old E2 is 500 cents below, so a reading still held from it after the new pluck would
      // fail here as well.
      EXPECT_LT(std::fabs(CentsOff(r.hz, next.f1)), 50) << softerDb << " dB softer, at " << r.seconds << " s";
      if (readAt < 0) readAt = r.seconds;
    }
    EXPECT_GT(readAt, 0) << softerDb << " dB softer";
    // The steps are 10 ms long, so the first reading must come by the twelfth step after the
    // pluck.
    EXPECT_LE(readAt, next.silenceBefore + 0.12) << softerDb << " dB softer";
  }
}

// A note that changes to another with no attack, at the same level (a bowed
// or slurred change, a tone generator stepping from string to string): the
// new note reads within a few steps of the change, with no third note on
// the way, up or down by a semitone, a fourth or a fifth.
TEST(PitchDetectorTest, ALegatoChangeReadsTheNewNoteAtOnce) {
  constexpr std::uint32_t kRate = 48000;
  constexpr double kChange = 0.6, kLength = 1.2, kFrom = 220.0;
  constexpr double kWithin = 0.1;  // seconds from the change to a reading of the new note within a cent
  enum class Sound { kSquare, kSawtooth, kStiffString };
  // Makes either half of the test sound, so the old and the new note share waveform and level and
  // differ in pitch alone.
  const auto held = [](Sound sound, double hz, double seconds) {
    if (sound != Sound::kStiffString) {
      return SteadyTone(sound == Sound::kSquare ? Waveform::kSquare : Waveform::kSawtooth, hz, kRate, seconds, kToneRms);
    }
    testing::StiffPluck string;  // held at a steady level, as by a bow or an e-bow
    string.f1 = hz;
    string.stiffness = 1e-4;
    // Set against the 0.6 s a half lasts, a decay this slow leaves the level practically constant.
    string.decay40dB = 1000;
    string.silenceBefore = 0;
    string.seconds = seconds;
    string.attackNoise = 0;
    std::vector<float> samples = testing::StiffString(string, kRate);
    const double rms = testing::RmsOf(samples, 0, samples.size());
    // Brings the string to the RMS used for the square and the sawtooth. Two halves at different
    // levels would put a jump at the change, and this test is about a change without an attack.
    for (float& x : samples) x = static_cast<float>(x * kToneRms / rms);
    return samples;
  };
  for (Sound sound : {Sound::kSquare, Sound::kSawtooth, Sound::kStiffString}) {
    for (int semitones : {1, -1, 5, -5, 7, -7}) {
      // Equal-tempered steps: 7 semitones up from 220 Hz is 329.63 Hz, 5 down is 164.81 Hz.
      const double to = kFrom * std::exp2(semitones / 12.0);
      std::vector<float> samples = held(sound, kFrom, kChange);
      const std::vector<float> next = held(sound, to, kLength - kChange);
      samples.insert(samples.end(), next.begin(), next.end());
      // The number stands for the enumerator: 0 is the square, 1 the sawtooth and 2 the stiff
      // string.
      const std::string what = "sound " + std::to_string(static_cast<int>(sound)) + ", " + std::to_string(semitones) + " semitones";
      double newAt = -1;
      for (const PitchReading& r : DetectAll(samples, kRate)) {
        if (r.seconds < kSteadyFrom) continue;
        const std::string at = what + " at " + std::to_string(r.seconds) + " s";
        if (r.seconds < kChange) {
          ASSERT_TRUE(r.stable) << at;
          EXPECT_NEAR(CentsOff(r.hz, kFrom), 0, 1.0) << at;
          continue;
        }
        // Must come before the next check: the step that first reads the new note within a cent
        // sets newAt and is then held to the strict checks at the end of the loop.
        if (newAt < 0 && r.stable && std::fabs(CentsOff(r.hz, to)) <= 1.0) newAt = r.seconds;
        if (newAt < 0) {  // the old note (its last candidates measured some of the new one) or nothing
          if (r.stable) {
            // Half a semitone is allowed around the old note. Even the nearest new note is 100
            // cents away, so neither it nor any third note passes as the old one.
            EXPECT_NEAR(CentsOff(r.hz, kFrom), 0, kOctaveErrorCents) << at << ": " << r.hz << " Hz";
          }
          continue;
        }
        // From the first good reading on there is no way back: each later step must show the new
        // note, with no gap.
        ASSERT_TRUE(r.stable) << at;
        EXPECT_NEAR(CentsOff(r.hz, to), 0, 1.0) << at;
      }
      EXPECT_GT(newAt, kChange) << what;
      EXPECT_LE(newAt, kChange + kWithin) << what;
    }
  }
}

// ---- sounds without a pitch, and rough ones with one ------------------------

std::vector<float> Generated(std::size_t count, const std::function<float(std::size_t)>& sample) {
  std::vector<float> out(count);
  // The samples are asked for in order, one call each, which keeps the cases that draw random
  // numbers repeatable.
  for (std::size_t i = 0; i < count; ++i) out[i] = sample(i);
  return out;
}

TEST(PitchDetectorTest, NeverReadsAPitchWhereThereIsNone) {
  constexpr std::uint32_t kRate = 48000;
  constexpr std::size_t kCount = 2 * kRate;
  std::mt19937 random(11);
  // mt19937 gives 0 to 4294967295, mapped to -peak to +peak. The generator is shared by reference,
  // so adding or moving a case that draws from it changes the samples of those after it.
  auto uniform = [&random](double peak) { return static_cast<float>(peak * (2.0 * random() / 4294967295.0 - 1.0)); };
  struct Case {
    const char* name;
    std::vector<float> samples;
  };
  std::vector<Case> cases;
  cases.push_back({"silence", std::vector<float>(kCount, 0.0f)});
  cases.push_back({"full-scale white noise", Generated(kCount, [&](std::size_t) { return uniform(1.0); })});
  cases.push_back({"quiet white noise", Generated(kCount, [&](std::size_t) { return uniform(1e-3); })});
  cases.push_back({"DC", std::vector<float>(kCount, 0.5f)});
  cases.push_back({"DC at full scale, negative", std::vector<float>(kCount, -1.0f)});
  cases.push_back({"a DC step", Generated(kCount, [](std::size_t i) { return i < kCount / 2 ? 0.0f : 0.9f; })});
  // One sample in 4800 at 48000 Hz is a click every 100 ms: a regular repeat, but far too slow to
  // be a note.
  cases.push_back({"clicks ten a second", Generated(kCount, [](std::size_t i) { return i % 4800 == 0 ? 1.0f : 0.0f; })});
  // The smallest normal float is about 1.18e-38, so these samples are subnormal; their squares
  // underflow to zero in float.
  cases.push_back({"tiny values", Generated(kCount, [&](std::size_t) { return uniform(1e-38); })});
  // The square of FLT_MAX, about 1.2e77, overflows a float and fits a double, so this shows
  // whether energies are summed in a wide enough type.
  cases.push_back({"largest finite values at random", Generated(kCount, [&](std::size_t) {
                     return random() % 2 ? FLT_MAX : -FLT_MAX;
                   })});
  cases.push_back({"the largest values alternating (the Nyquist frequency)",
                   Generated(kCount, [](std::size_t i) { return i % 2 ? FLT_MAX : -FLT_MAX; })});
  // At 48000 Hz a period is 8 samples, so the sound also repeats exactly after 48, which looks
  // like 1000 Hz, a pitch within the range.
  cases.push_back({"a tone above the range (6 kHz), which dips at its multiples too", Generated(kCount, [](std::size_t i) {
                     return static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 6000.0 * static_cast<double>(i) / kRate));
                   })});
  cases.push_back({"infinities and NaNs", Generated(kCount, [](std::size_t i) {
                     return i % 3 == 0 ? std::numeric_limits<float>::infinity() : std::nanf("");
                   })});
  for (const Case& c : cases) {
    int stable = 0;
    for (const PitchReading& r : DetectAll(c.samples, kRate)) {
      if (r.stable) ++stable;
      // The level has to stay finite in every step, even for input made of infinities and NaNs,
      // since it is reported whether or not there is a pitch.
      EXPECT_TRUE(std::isfinite(r.levelDb)) << c.name;
    }
    EXPECT_EQ(stable, 0) << c.name;
  }
}

TEST(PitchDetectorTest, ClippedAndExtremeTonesReadTheirOwnPitchOnly) {
  constexpr std::uint32_t kRate = 48000;
  constexpr std::size_t kCount = kRate;
  auto sine = [](double hz, double amplitude) {
    // Captures by value, because the function returned is called after hz and amplitude have gone
    // out of scope.
    return [hz, amplitude](std::size_t i) {
      const double phase = 2.0 * 3.141592653589793 * hz * static_cast<double>(i) / kRate;
      // The clamp is done in double before the cast: converting a value outside float's range is
      // undefined, and an amplitude of 1e300 is far outside.
      return static_cast<float>(std::clamp(amplitude * std::sin(phase), -double(FLT_MAX), double(FLT_MAX)));
    };
  };
  struct Case {
    const char* name;
    double hz;
    std::vector<float> samples;
  };
  // A sine of amplitude 20 clipped at 1 is flat except within about 3 degrees of each zero
  // crossing, so it is close to a square. At 1e300 hardly a sample lies between the two extremes.
  const Case cases[] = {
      {"a sine clipped hard at full scale", 110.0,
       Generated(kCount, [&](std::size_t i) { return std::clamp(sine(110.0, 20.0)(i), -1.0f, 1.0f); })},
      {"a square with unsmoothed edges", 82.41,
       Generated(kCount, [&](std::size_t i) { return sine(82.41, 1.0)(i) >= 0 ? 0.8f : -0.8f; })},
      {"a sine beyond the largest float, clipped", 196.0, Generated(kCount, sine(196.0, 1e300))},
      {"a sine at 1e4 times full scale", 329.63, Generated(kCount, sine(329.63, 1e4))},
      {"a sine 60 dB below full scale", 146.83, Generated(kCount, sine(146.83, 1e-3))},
  };
  for (const Case& c : cases) {
    int stable = 0, steps = 0;
    for (const PitchReading& r : DetectAll(c.samples, kRate)) {
      if (r.seconds < kSteadyFrom) continue;
      ++steps;
      if (!r.stable) continue;
      ++stable;
      EXPECT_NEAR(CentsOff(r.hz, c.hz), 0, 5.0) << c.name << " at " << r.seconds << " s";
    }
    // Each step after the settling time must have a reading; comparing the two counts catches one
    // that is dropped.
    EXPECT_EQ(stable, steps) << c.name;
  }
}

// ---- steps --------------------------------------------------------------------

TEST(PitchDetectorTest, StepsEndEveryTenMillisecondsOfInput) {
  for (std::uint32_t rate : {8000u, 11025u, 44100u, 48000u, 192000u}) {
    const std::vector<float> samples(rate / 2, 0.0f);
    // Chunks of 333 samples match the step length at none of these rates, so steps end in the
    // middle of a chunk.
    const std::vector<PitchReading> readings = DetectAll(samples, rate, 333);
    // Half a second holds 50 steps, also at 11025 Hz, where half the rate rounds down to 5512
    // samples and the last step ends at 5512 too.
    ASSERT_EQ(readings.size(), 50u) << rate;
    for (std::size_t k = 1; k <= readings.size(); ++k) {
      // The end is worked out from the step's number, not by adding a rounded length. At 11025 Hz
      // a step is 110.25 samples, so the ends are 110, 220, 330 and 441; adding 110 each time
      // would drift.
      const std::uint64_t end = static_cast<std::uint64_t>(k) * rate / 100;
      EXPECT_EQ(readings[k - 1].endSample, end) << rate << " step " << k;
      EXPECT_DOUBLE_EQ(readings[k - 1].seconds, static_cast<double>(end) / rate) << rate << " step " << k;
    }
  }
}

TEST(PitchDetectorTest, ReadingsDoNotDependOnHowTheInputIsCut) {
  constexpr std::uint32_t kRate = 44100;
  Pluck pluck;
  pluck.hz = 146.83;
  pluck.seconds = 1.0;
  const std::vector<float> samples = PluckedString(pluck, kRate).samples;
  const std::vector<PitchReading> whole = DetectAll(samples, kRate, samples.size());
  // One sample at a time, a size that does not divide the step, exactly one step of 441 samples at
  // 44100 Hz, and more than two steps at once.
  for (std::size_t chunk : {1u, 37u, 441u, 1024u}) {
    const std::vector<PitchReading> cut = DetectAll(samples, kRate, chunk);
    ASSERT_EQ(cut.size(), whole.size()) << chunk;
    for (std::size_t i = 0; i < cut.size(); ++i) {
      EXPECT_EQ(cut[i].endSample, whole[i].endSample) << chunk;
      // Exact equality is meant: the same samples must go through the same arithmetic however they
      // are delivered, so even a difference in the last bit is an error.
      EXPECT_EQ(cut[i].hz, whole[i].hz) << chunk << " step " << i;
    }
  }
}

TEST(PitchDetectorTest, ResetForgetsWhatWasHeard) {
  struct Last : PitchReadingSink {
    PitchReading reading;
    // Keeps the newest reading alone, which is enough because the checks look at the last step of
    // each Push.
    void OnPitchReading(const PitchReading& r) override { reading = r; }
  } last;
  PitchDetector detector(48000);
  const std::vector<float> tone = SteadyTone(Waveform::kSawtooth, 220.0, 48000, 0.5, kToneRms);
  detector.Push(tone.data(), tone.size(), last);
  // Without a reading before the reset, finding none after it would prove nothing.
  ASSERT_TRUE(last.reading.stable);
  detector.Reset();
  EXPECT_EQ(detector.SamplesPushed(), 0u);
  // 480 samples are exactly one step at 48000 Hz, so this Push yields one reading, and it is the
  // one checked.
  const std::vector<float> silence(480, 0.0f);
  detector.Push(silence.data(), silence.size(), last);
  EXPECT_FALSE(last.reading.stable);
  // Counting starts again at zero; without that the step would end at 24480, after the 24000
  // samples of the tone.
  EXPECT_EQ(last.reading.endSample, 480u);
}

TEST(PitchDetectorTest, RateRange) {
  EXPECT_THROW(PitchDetector(7999), std::invalid_argument);
  EXPECT_THROW(PitchDetector(192001), std::invalid_argument);
  EXPECT_NO_THROW(PitchDetector(8000));
  EXPECT_NO_THROW(PitchDetector(192000));
  // The upper limit follows the rate when the rate is low: 0.45 * 8000 = 3600 Hz. At 48000 the
  // same rule would give 21600 Hz, and there the fixed kHighestHz applies.
  EXPECT_NEAR(PitchDetector(8000).HighestHz(), 0.45 * 8000.0, 1e-9);
  EXPECT_EQ(PitchDetector(48000).HighestHz(), PitchDetector::kHighestHz);
}

// ---- the hold -------------------------------------------------------------------

TEST(PitchHoldTest, ShowsAgreeingCandidatesHoldsOverStraysAndMisses) {
  constexpr double kNone = 0;  // a step without a candidate (or, expected, no reading)
  constexpr double kAttack = -1;  // a step flagged as an attack, without a candidate
  struct Case {
    const char* name;
    std::vector<double> candidates;  // Hz per step, or kNone / kAttack
    std::vector<double> readings;    // expected Hz per step, or kNone
    std::vector<double> levels = {};  // dB per step (the first steps'), 0 for the rest
  };
  // Counting steps from 0, the case of another note after an onset has its attack at step 3. Steps
  // 3 to 6 are passed over, 147 Hz then counts at 7, 8 and 9, and shows at 9. An octave needs six
  // such steps, 7 to 12. Without an onset the legato change counts from its first candidate at
  // step 3 and shows at step 8.
  const Case cases[] = {
      // (Their line's slope, 110 to 110.5 and back, is all noise: shrunk
      // towards none, the reading is near their mean.)
      {"three agreeing steps show a note", {110, 110.5, 110}, {kNone, kNone, 110.1663}},
      {"a gap restarts the agreement", {110, 110, kNone, 110, 110}, {kNone, kNone, kNone, kNone, kNone}},
      // 0, +10, +20, +30 cents at 10 ms steps: a line the candidates agree
      // on exactly is followed, its slope as it is.
      {"the reading follows the line through the candidates", {100, 100.5793, 101.1619, 101.7480},
       {kNone, kNone, 101.1619, 101.7480}},
      // 0, 0, 0, +34.28 cents: the line through them (weights 32^2, 31^2,
      // 30^2, 29^2 from the newest) would read +24.6 cents at the last, but
      // its candidates stray from it by as much as it rises: its slope is
      // shrunk to a third, +11.9 cents.
      {"a slope the candidates do not agree on is shrunk", {100, 100, 100, 102}, {kNone, kNone, 100, 100.6135}},
      {"a stray step leaves the reading", {110, 110, 110, 150, 110}, {kNone, kNone, 110, 110, 110}},
      // (The hold's first kOnsetSteps steps count as an onset: each case
      // that needs none runs after them.)
      {"after an onset another note takes three steps",
       {110, 110, 110, kAttack, 147, 147, 147, 147, 147, 147},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, 110, 147}},
      {"after an onset an octave jump takes six steps",
       {110, 110, 110, kAttack, 220, 220, 220, 220, 220, 220, 220, 220, 220},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 220}},
      {"without an onset a note that has decayed never turns into another: the reading ends",
       {110, 110, 110, 147, 147, 147, 147, 147, 147, 147},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, kNone, kNone},
       {0, 0, 0, -20, -20, -20, -20, -20, -20, -20}},
      {"without an onset another note near the peak's level takes six steps (a legato change)",
       {110, 110, 110, 147, 147, 147, 147, 147, 147, 147},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, 147, 147},
       {0, 0, 0, -9, -9, -9, -9, -9, -9, -9}},
      {"without an onset a legato change needs six steps in a row",
       {110, 110, 110, 147, 147, 147, 147, 147, kNone, 147, 147, 147},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, kNone, kNone, kNone, kNone}},
      {"without an onset an octave never takes over: the reading ends",
       {110, 110, 110, 220, 220, 220, 220, 220, 220, 220, 220},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, kNone, kNone, kNone}},
      {"without an onset the note shown last may come back",
       {110, 110, 110, kNone, kNone, kNone, kNone, kNone, kNone, 110.2, 110.2, 110.2},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, kNone, kNone, kNone, 110.2}},
      {"misses hold the reading five steps",
       {110, 110, 110, kNone, kNone, kNone, kNone, kNone, kNone},
       {kNone, kNone, 110, 110, 110, 110, 110, 110, kNone}},
      {"an attack passes over four steps",
       {110, 110, 110, kAttack, 300, 300, 300, 110},
       {kNone, kNone, 110, 110, 110, 110, 110, 110}},
  };
  for (const Case& c : cases) {
    PitchHold hold;
    // Uses up the onset the hold starts in, so that just the attacks written in a case count as
    // onsets. Empty steps must show nothing.
    for (int i = 0; i < PitchHold::kOnsetSteps; ++i) ASSERT_EQ(hold.Step(PitchCandidate{}), 0) << c.name;
    ASSERT_EQ(c.candidates.size(), c.readings.size()) << c.name;
    for (std::size_t i = 0; i < c.candidates.size(); ++i) {
      PitchCandidate candidate;
      candidate.attack = c.candidates[i] == kAttack;
      // Greater than zero rules out both markers, 0 for no candidate and -1 for an attack.
      candidate.found = c.candidates[i] > 0;
      candidate.hz = candidate.found ? c.candidates[i] : 0;
      // Steps beyond the list get 0 dB, so a case without levels stays at one level throughout.
      candidate.levelDb = i < c.levels.size() ? c.levels[i] : 0;
      const double reading = hold.Step(candidate);
      if (c.readings[i] == kNone) {
        // Exactly 0 is how Step says there is no reading, so no tolerance is given.
        EXPECT_EQ(reading, 0) << c.name << ", step " << i;
      } else {
        // The expected values are written to four decimals, which the tolerance has to cover.
        EXPECT_NEAR(reading, c.readings[i], 0.001) << c.name << ", step " << i;
      }
    }
  }
}

TEST(PitchHoldTest, CleanCandidatesStartANoteSoonerOnlyJustAfterAnOnset) {
  struct Case {
    const char* name;
    int quietSteps;   // steps without a candidate first
    bool attack;      // then an attack (its hold passes over four steps)
    int partials;     // each candidate's partials
    int shownAt;      // the candidate (from 1) at which 110 Hz shows
  };
  // Right after an onset four partials are enough to show a note at the second candidate, and one
  // or two are not. Long after the start even four partials need the third candidate.
  const Case cases[] = {
      {"at the input's start, clean: two", 0, false, 4, 2},
      {"at the input's start, one partial: three", 0, false, 1, 3},
      {"at the input's start, two partials: three", 0, false, 2, 3},
      {"just after an attack, clean: two", 40, true, 6, 2},
      {"150 ms on from the start, no attack: three", 20, false, 4, 3},
  };
  for (const Case& c : cases) {
    PitchHold hold;
    for (int i = 0; i < c.quietSteps; ++i) ASSERT_EQ(hold.Step(PitchCandidate{}), 0) << c.name;
    if (c.attack) {
      PitchCandidate attack;
      attack.attack = true;
      ASSERT_EQ(hold.Step(attack), 0) << c.name;
      // Starts at 1 because the attack's own step is the first of those passed over; the
      // candidates then begin right where the hold listens again.
      for (int i = 1; i < PitchHold::kAttackHoldSteps; ++i) ASSERT_EQ(hold.Step(PitchCandidate{}), 0) << c.name;
    }
    for (int i = 1; i <= 3; ++i) {
      PitchCandidate candidate;
      candidate.found = true;
      candidate.hz = 110;
      candidate.partials = c.partials;
      const double reading = hold.Step(candidate);
      // Nothing may show before the expected candidate, so a note that comes too early fails as
      // well as one that comes late.
      if (i < c.shownAt) {
        EXPECT_EQ(reading, 0) << c.name << ", candidate " << i;
      } else {
        // Equal candidates lie on a flat line, so the reading is 110 Hz but for rounding.
        EXPECT_NEAR(reading, 110, 1e-9) << c.name << ", candidate " << i;
      }
    }
  }
}

// Rough candidates (an attack's, from a doubtful period or a loose fit) may
// start a note, but their line is the newest of them alone, the first
// candidate that is not rough restarts it, and they move no reading shown.
TEST(PitchHoldTest, RoughCandidatesStartANoteButMoveNoReadingShown) {
  struct Step {
    double hz;  // 0: no candidate
    bool rough;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<double> readings;  // expected Hz per step, 0 for none
  };
  // Against 110 Hz, 112 is 31 cents up, 112.6 is 40 and 113.8 is 59. So 112 agrees under either
  // limit, 112.6 only among rough candidates, and 113.8 under neither.
  const Case cases[] = {
      {"rough candidates alone show the newest of them",
       {{112, true}, {111, true}, {110, true}},
       {0, 0, 110}},
      {"the first candidate that is not rough restarts their line",
       {{112, true}, {111, true}, {110, true}, {109, false}},
       {0, 0, 110, 109}},
      {"rough candidates with others start the line of the others",
       {{112, true}, {110, false}, {110, false}},
       {0, 0, 110}},
      {"a rough candidate of the note shown is passed over",
       {{110, false}, {110, false}, {110, false}, {112, true}, {112, true}, {0, false}},
       {0, 0, 110, 110, 110, 110}},
      {"rough candidates 40 cents apart agree on a note (their scatter), showing the newest",
       {{112.6, true}, {110, true}, {110.5, true}},
       {0, 0, 110.5}},
      {"rough candidates 60 cents apart do not",
       {{113.8, true}, {110, true}, {110, true}},
       {0, 0, 0}},
      {"candidates that are not rough agree within 35 cents only",
       {{112.6, false}, {110, false}, {110, false}},
       {0, 0, 0}},
      {"a candidate that is not rough holds a proposal of rough ones to 35 cents",
       {{112.6, true}, {110, false}, {110, false}},
       {0, 0, 0}},
      {"rough candidates of another note are misses",
       {{110, false}, {110, false}, {110, false}, {147, true}, {147, true}, {147, true}, {147, true}, {147, true},
        {147, true}},
       {0, 0, 110, 110, 110, 110, 110, 110, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.steps.size(), c.readings.size()) << c.name;
    // A fresh hold with no empty steps first, unlike the table of the first hold test, so the
    // candidates meet it while it still counts as just after an onset.
    PitchHold hold;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      PitchCandidate candidate;
      candidate.found = c.steps[i].hz > 0;
      candidate.hz = c.steps[i].hz;
      candidate.rough = c.steps[i].rough;
      const double reading = hold.Step(candidate);
      // One check serves both kinds of step: where no reading is expected the value is 0, and Step
      // returns 0 for none.
      EXPECT_NEAR(reading, c.readings[i], 1e-9) << c.name << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace hm
