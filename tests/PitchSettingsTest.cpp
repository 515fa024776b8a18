// SPDX-License-Identifier: GPL-2.0-or-later
// The pitch settings end to end: what the program plays for each tuning and
// concert pitch (read back from its WAV), the held tone, the tones table, and
// the settings that are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/BinaryRun.hpp"
#include "tests/SoundMeasure.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;
using test::MeasureHz;
using test::Soundings;

constexpr double kSamplesPerTick = 2048.0 * 48000 / 1'193'180.0;

double Cents(double hz, double target) { return 1200.0 * std::log2(hz / target); }

class PitchSettings : public BinaryTest {};

// The keys sound strings 1 to 6 in order, so stretch k of the WAV belongs to stringsHz[k]. The
// second and third cases give no --pitch: --a4 alone must select equal temperament.
TEST_F(PitchSettings, EqualTemperamentIsInTuneAtEveryConcertPitch) {
  struct Case {
    const char* options;
    double stringsHz[6];  // strings 1 to 6, one octave above each open string
  };
  // fromA4 counts semitones, negative below A4: equal(442, 7) is 442 x 2^(7/12) = 662.25 Hz, the
  // E5 of string 1.
  auto equal = [](double a4, int fromA4) { return a4 * std::exp2(fromA4 / 12.0); };
  // A tuning option runs from the sixth string to the first, but stringsHz starts at the first. In
  // the last case D4 is written last, sounds as D5, five semitones above A4, and so leads its row;
  // C2 sounds as C3, 21 semitones below, and ends it.
  const Case cases[] = {
      // Standard tuning: E5 B4 G4 D4 A3 E3 sounded.
      {"--pitch equal --a4 442", {equal(442, 7), equal(442, 2), equal(442, -2), equal(442, -7), equal(442, -12), equal(442, -17)}},
      // Drop D: the sixth string D3.
      {"--tuning drop-d --a4 415", {equal(415, 7), equal(415, 2), equal(415, -2), equal(415, -7), equal(415, -12), equal(415, -19)}},
      {"--tuning 'C2 G2 C3 F3 A3 D4' --a4 432.5", {equal(432.5, 5), equal(432.5, 0), equal(432.5, -4), equal(432.5, -9), equal(432.5, -14), equal(432.5, -21)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(Run(std::string("--headless --keys '2,1,2,3,4,5,6,7,3' --wav notes.wav ") + c.options).status, 0);
    std::uint32_t rate = 0;
    const auto samples = binary_test::ReadWav(folder_ / "notes.wav", rate);
    // 100 ticks truncate to 8238 samples, well under the 281 ticks (about 23151 samples) expected
    // between two tones.
    const auto notes = Soundings(samples, 1000, static_cast<std::size_t>(100 * kSamplesPerTick));
    // Fatal, because the loop indexes stringsHz by the number of notes found; a seventh would read
    // past the array.
    ASSERT_EQ(notes.size(), 6u);
    for (std::size_t k = 0; k < notes.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_NEAR(Cents(MeasureHz(samples, notes[k], rate), c.stringsHz[k]), 0, 0.05);
      // last is the final sounding sample itself, so one is added to get the end. The expected
      // 1974 ticks are about 3.39 s, and the 0.05 allowed is about four samples.
      const double startTick = notes[k].first / kSamplesPerTick, endTick = (notes[k].last + 1) / kSamplesPerTick;
      EXPECT_NEAR(endTick - startTick, 1974, 0.05);
      if (k > 0) {
        EXPECT_NEAR(startTick - (notes[k - 1].last + 1) / kSamplesPerTick, 281, 0.05);
      }
    }
  }
}

TEST_F(PitchSettings, AHeldNoteSoundsUntilTheNextKeyEndsItOnATickWithTheRamp) {
  ASSERT_EQ(Run("--headless --hold --keys '2,1,wait=60000,7,3' --wav held.wav").status, 0);
  std::uint32_t rate = 0;
  const auto samples = binary_test::ReadWav(folder_ / "held.wav", rate);
  // The level of 1 keeps the quiet end of the ramp inside the stretch, which the length and the
  // ramp position below depend on.
  const auto notes = Soundings(samples, 1, static_cast<std::size_t>(10 * kSamplesPerTick));
  ASSERT_EQ(notes.size(), 1u) << "one tone, with no gap";
  const double lengthSeconds = (notes[0].last - notes[0].first) / 48000.0;
  EXPECT_GT(lengthSeconds, 59.99);
  EXPECT_LT(lengthSeconds, 60.1);
  // A second pass at level 1000 leaves out the faint end of the ramp, so the pitch is measured on
  // the strong part of the tone.
  const auto loud = Soundings(samples, 1000, static_cast<std::size_t>(10 * kSamplesPerTick));
  ASSERT_EQ(loud.size(), 1u);
  EXPECT_NEAR(Cents(MeasureHz(samples, loud[0], rate), 660.310), 0, 0.05);
  // The end: a 2 ms ramp (96 samples) that starts on a tick, the peaks falling.
  const std::size_t rampStart = notes[0].last + 1 - 96;
  const double atTick = rampStart / kSamplesPerTick;
  // The allowance is one and a half samples expressed in ticks, about 0.018, since a tick can fall
  // between two samples.
  EXPECT_NEAR(atTick, std::round(atTick), 1.5 / kSamplesPerTick) << "the ramp starts on a tick";
  // Largest absolute sample in [from, to); widening to int first lets the most negative sample be
  // negated without overflow.
  auto peak = [&](std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from; i < to; ++i) most = std::max(most, std::abs(int{samples[i]}));
    return most;
  };
  // 96 samples hold more than one period of the 660 Hz tone (about 73 samples), so this window
  // contains a full swing.
  const int before = peak(rampStart - 96, rampStart);
  // The two bounds together tell a ramp from a step: the second half must have dropped below three
  // quarters, while the first half must still exceed a quarter. With a peak of 8000 before, that
  // means under 6000 and over 2000.
  EXPECT_LT(peak(rampStart + 48, rampStart + 96), before * 3 / 4);
  EXPECT_GT(peak(rampStart, rampStart + 48), before / 4);
  for (std::size_t i = notes[0].last + 1; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "no tail";
}

TEST_F(PitchSettings, TheTonesTableShowsWhatTheOriginalTableMisses) {
  const auto original = Run("tones");
  ASSERT_EQ(original.status, 0) << original.err;
  EXPECT_EQ(original.out.rfind("# ", 0), 0u);
  // The note named is the open string, but the frequencies are an octave up, as sounded: D3 is
  // listed with 293.665 Hz. The last column is 1200 x log2(297.033 / 293.665) = +19.74 cents. The
  // newlines at both ends make the whole row match.
  EXPECT_NE(original.out.find("\n4 D3 293.665 297.033 +19.74\n"), std::string::npos) << original.out;
  EXPECT_NE(original.out.find("\n3 G3 391.995 396.011 +17.64\n"), std::string::npos) << original.out;
  const auto equal = Run("tones --pitch equal --tuning open-g");
  ASSERT_EQ(equal.status, 0) << equal.err;
  int rows = 0;
  // Starting at the first newline skips the heading line, and the size test stops at the newline
  // that ends the output.
  for (std::size_t at = equal.out.find('\n'); at != std::string::npos && at + 1 < equal.out.size();
       at = equal.out.find('\n', at + 1)) {
    const std::string row = equal.out.substr(at + 1, equal.out.find('\n', at + 1) - at - 1);
    ++rows;
    // Both signs are accepted because a tiny negative difference prints as -0.00. The length test
    // comes first, since substr would throw on a shorter row.
    EXPECT_TRUE(row.size() > 6 && (row.substr(row.size() - 6) == " +0.00" || row.substr(row.size() - 6) == " -0.00"))
        << row;
  }
  // Without this count, output with no rows at all would pass the loop.
  EXPECT_EQ(rows, 6);
}

TEST_F(PitchSettings, TheCommandLineWinsOverTheSettingsFileSettingBySetting) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(folder_ / "a.conf") << "# a concert-pitch orchestra\npitch = original\ntuning = drop-d\n";
  // pitch original and a4 are refused as a pair within one source (see the next test), but here
  // they come from two: --a4 overrides the file's pitch, while its tuning stays in force.
  const auto result = Run("tones --settings a.conf --a4 442");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("pitch equal, A4 442.000 Hz, tuning drop-d"), std::string::npos) << result.out;
  // Also covers a comment after a value, CRLF line ends, and a4 without any pitch line, which
  // gives equal temperament.
  std::ofstream(folder_ / "b.conf") << "a4 = 415  # baroque\r\nhold = true\r\n";
  const auto baroque = Run("tones --settings b.conf --tuning standard");
  ASSERT_EQ(baroque.status, 0) << baroque.err;
  EXPECT_NE(baroque.out.find("pitch equal, A4 415.000 Hz, tuning standard"), std::string::npos) << baroque.out;
  const auto ignored = Run("tones --settings a.conf --no-settings");
  EXPECT_EQ(ignored.status, 2) << "--settings and --no-settings exclude each other";
}

TEST_F(PitchSettings, BadSettingsAreRefusedBeforeAnythingStarts) {
  struct Case {
    const char* name;
    const char* file;     // the settings file's text, or nullptr for none
    const char* options;
    const char* message;  // a part of the message on stderr
  };
  // File errors carry the file name and line number. The escape case feeds a raw escape byte and
  // expects it spelled out as the text \x1b, so it cannot act on the terminal. The 0x1b8 case
  // shows that the file's value is checked even when the command line replaces it.
  const Case cases[] = {
      {"malformed note", nullptr, "--tuning 'D2 A2 D3 G3 B3 H4'", "the note \"H4\""},
      {"A4 out of range", nullptr, "--a4 600", "--a4"},
      {"both pitch options", nullptr, "--pitch original --a4 442", "--a4 and --pitch: a4 is the concert pitch of equal temperament; it cannot go with pitch original"},
      {"unknown key", "pitch = equal\ncolour = blue\n", "", "settings.conf:2: unknown setting \"colour\""},
      {"a key's escape bytes", "\x1b[31m = 1\n", "", "settings.conf:1: unknown setting \"\\x1b[31m\""},
      {"bad value", "hold = maybe\n", "", "settings.conf:1: hold: \"maybe\" is not true or false"},
      {"A4 in the file", "a4 = 389.9\n", "", "settings.conf:1: a4: \"389.9\" is outside 390 to 500 Hz"},
      {"a bad value the command line gives too", "a4 = 0x1b8\n", "--a4 442", "settings.conf:1: a4: \"0x1b8\" is not a decimal number of Hz"},
      {"the pair in the file", "pitch = original\na4 = 442\n", "", "settings.conf:2: a4 is the concert pitch of equal temperament"},
      {"an unclosed quote", "tuning = \"drop-d\n", "", "settings.conf:1: the quoted value has no closing quote"},
      {"a tuning the screen cannot sound, given", nullptr, "--tuning bass-4", "--tuning: \"bass-4\" has 4 strings; the tuning screen sounds six"},
      {"a string the screen cannot sound, given", nullptr, "--tuning 'B0 E1 A1 D2 G2 C3'", "--tuning: \"B0 E1 A1 D2 G2 C3\" has B0; the tuning screen sounds strings from C1 to B7"},
      {"note in the file", "\n\ntuning = E2 A2 D3 G3 B3 H3\n", "", "settings.conf:3: tuning: \"E2 A2 D3 G3 B3 H3\" is not a tuning: the note \"H3\""},
      {"no key", "equal\n", "", "settings.conf:1:"},
      {"scaling in the file", "scaling = blurry\n", "", "settings.conf:1: scaling: \"blurry\" is not sharp, integer or fit"},
      {"window size in the file", "window-size = 800x16385\n", "", "settings.conf:1: window-size: \"800x16385\" is outside"},
      {"no such file", nullptr, "--settings missing.conf", "missing.conf: No such file or directory"},
      {"a folder", nullptr, "--settings .", ".: is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening the stream truncates the previous case's text. Cases without a file leave the old
    // one in place but pass no --settings for it.
    if (c.file) std::ofstream(folder_ / "settings.conf") << c.file;
    const std::string settings = c.file ? "--settings settings.conf " : "";
    const auto result = Run("--headless --keys 2,1 --snap-end end.png " + settings + c.options);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.err.rfind("harmonimeter: ", 0), 0u) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "end.png")) << "nothing started";
  }
}

// The same tuning is refused with status 2 when given as --tuning; from a settings file it brings
// a warning and standard tuning, and the run succeeds.
TEST_F(PitchSettings, ASavedTuningTheTuningScreenCannotSoundGivesStandardTuning) {
  std::ofstream(folder_ / "bass.conf") << "tuning = Bass-4  # for the listener\n";
  const auto tuner = Run("--headless --keys 2,snap=tuning,7,3 --settings bass.conf");
  ASSERT_EQ(tuner.status, 0) << tuner.err;
  // An exact comparison, so any further line on stderr fails too; the name is also reported in
  // lower case.
  EXPECT_EQ(tuner.err, "harmonimeter: bass.conf: tuning: \"bass-4\" has 4 strings; the tuning screen sounds six; "
                       "standard tuning instead\n");
  const auto standard = Run("--headless --keys 2,snap=standard,7,3 --no-settings");
  ASSERT_EQ(standard.status, 0) << standard.err;
  EXPECT_EQ(binary_test::ReadFile(folder_ / "tuning.png"), binary_test::ReadFile(folder_ / "standard.png"));
  const auto tones = Run("tones --settings bass.conf");
  ASSERT_EQ(tones.status, 0) << tones.err;
  EXPECT_NE(tones.out.find("# bass-4 has 4 strings; the tuning screen sounds six, so the rows are the listener's"),
            std::string::npos)
      << tones.out;
  // With the listener's rows the frequency is that of the open string itself, E1 at 41.203 Hz, not
  // the octave above as in the six-string table.
  EXPECT_NE(tones.out.find("\n4 E1 41.203 41.249 +1.93\n"), std::string::npos) << tones.out;
}

TEST_F(PitchSettings, TheUsersSettingsFileIsFoundAndAnUnreadableOneRefused) {
  const auto config = folder_ / "config" / "harmonimeter";
  std::filesystem::create_directories(config);
  std::ofstream(config / "harmonimeter.conf") << "pitch = equal\n";
  const std::string environment = "XDG_CONFIG_HOME='" + (folder_ / "config").string() + "'";
  const auto found = Run("tones", environment);
  EXPECT_NE(found.out.find("pitch equal"), std::string::npos) << found.out << found.err;
  // The same environment with --no-settings shows the default, which proves that the file caused
  // the equal pitch above.
  EXPECT_NE(Run("tones --no-settings", environment).out.find("pitch original"), std::string::npos);
  // A relative XDG_CONFIG_HOME is ignored.
  EXPECT_NE(Run("tones", "HOME=/nonexistent XDG_CONFIG_HOME=config").out.find("pitch original"), std::string::npos);
  if (geteuid() != 0) {  // root reads it anyway
    ::chmod((config / "harmonimeter.conf").c_str(), 0);
    // A settings file that exists but cannot be opened must stop the program, not fall back to the
    // defaults silently.
    const auto refused = Run("tones", environment);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Permission denied"), std::string::npos) << refused.err;
  }
}

}  // namespace
}  // namespace hm
