// SPDX-License-Identifier: GPL-2.0-or-later
// The listening tuner's parts: its targets, the cents-to-pixel rule, the
// --print line, the keys looked at between blocks, the headless input's
// virtual time; and `harmonimeter listen --headless` as a user runs it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "listen/ListenApplication.hpp"
#include "listen/ListenScreen.hpp"
#include "listen/ListenTargets.hpp"
#include "common/RunTimeError.hpp"
#include "hosts/headless/FileSoundInput.hpp"
#include "platform/TypeAheadBuffer.hpp"
#include "tests/BinaryRun.hpp"
#include "tests/SoundMeasure.hpp"
#include "tests/TestSoundFiles.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;

// Anything but "original" is taken as the frequency of A4; std::stod throws on text that is not a
// number, which fails the test.
PitchTable TableOf(const std::string& pitch) {
  if (pitch == "original") return PitchTable::Original();
  return PitchTable::Equal(std::stod(pitch));
}

TEST(ListenTargets, StringsFollowTheTuningAndThePitch) {
  struct Case {
    const char* tuning;
    const char* pitch;  // "original" or an A4 in Hz
    int string;         // 1 (highest) to 6
    const char* name;
    double hz;
  };
  // A2 lies two octaves below A4, so 440 gives 110 and 432 gives 108. The shifts on the divisors
  // drop fractions: 14463 >> 1 is 7231, which gives 165.009 Hz and, halved, 82.50 Hz instead of
  // the 82.41 Hz of equal temperament.
  const Case cases[] = {
      {"standard", "440", 6, "E2", 82.4069},
      {"standard", "440", 5, "A2", 110.0},
      {"standard", "440", 1, "E4", 329.6276},
      {"standard", "432", 5, "A2", 108.0},
      {"half-down", "440", 6, "Eb2", 77.7817},
      // The tuner's own notes, an octave down: 1,193,180 / divisor / 2.
      {"standard", "original", 6, "E2", 1193180.0 / (14463 >> 1) / 2},
      {"standard", "original", 4, "D3", 1193180.0 / (16070 >> 2) / 2},
      {"standard", "original", 3, "G3", 1193180.0 / (12052 >> 2) / 2},
      {"standard", "original", 1, "E4", 1193180.0 / (14463 >> 3) / 2},
  };
  for (const Case& c : cases) {
    const ListenTargets targets(ParseTuning(c.tuning), TableOf(c.pitch));
    // Strings are numbered from 1, the highest, while the list and stringIndex count from 0, so
    // string 6 is found at index 5.
    const ListenTarget& target = targets.Strings()[static_cast<std::size_t>(c.string - 1)];
    const std::string row = std::string(c.tuning) + " at " + c.pitch + ", string " + std::to_string(c.string);
    EXPECT_EQ(target.name, c.name) << row;
    EXPECT_NEAR(target.hz, c.hz, 1e-4) << row;
    EXPECT_EQ(target.stringIndex, c.string - 1) << row;
  }
}

TEST(ListenTargets, NearestStringAndNearestNote) {
  struct Case {
    const char* pitch;
    bool chromatic;
    double hz;
    const char* name;
    int stringIndex;
    double cents;
  };
  // The cents are 1200 log2(heard / target): 110.25 against 110 gives +3.93. In chromatic mode a
  // note that an open string also has keeps that string's index, as A2 does with 4, and other
  // notes such as A#2 have -1.
  const Case cases[] = {
      {"440", false, 110.25, "A2", 4, 3.9302},
      {"440", false, 90.0, "E2", 5, 152.592},  // far from every string: still the nearest
      {"440", true, 110.25, "A2", 4, 3.9302},
      {"440", true, 116.0, "A#2", -1, -8.0545},
      {"440", true, 440.0, "A4", -1, 0},
      // The original table's D3 is 19.7 cents sharp, its C#3 about as flat as
      // equal temperament's: 143.5 Hz is nearest D3 in one and C#3 in the other.
      {"440", true, 143.5, "D3", 3, -39.743},
      {"original", true, 143.5, "C#3", -1, 39.757},
  };
  const Tuning standard = ParseTuning("standard");
  for (const Case& c : cases) {
    const ListenTargets targets(standard, TableOf(c.pitch));
    const HeardNote heard = c.chromatic ? targets.NearestNote(c.hz) : targets.NearestString(c.hz);
    const std::string row = std::to_string(c.hz) + " Hz" + (c.chromatic ? " chromatic" : "") + " at " + c.pitch;
    EXPECT_EQ(heard.target.name, c.name) << row;
    EXPECT_EQ(heard.target.stringIndex, c.stringIndex) << row;
    EXPECT_NEAR(heard.cents, c.cents, 0.001) << row;
  }
}

TEST(ListenScreen, CentsToPixelsAndColours) {
  struct Case {
    double cents;
    int x;
    int colour;
  };
  // The needle stands at 324 plus four pixels per cent, held between 124 and 524, so 50 and 75
  // cents share a place. The colour is 10 up to 2 cents either way, 14 up to 10, and 12 beyond. It
  // follows the unrounded cents: 2 and 2.01 both give x = 332 but differ in colour.
  const Case cases[] = {
      {0, 324, 10},     {2, 332, 10},      {-2, 316, 10},   {2.01, 332, 14},  {3.93, 340, 14},
      {-10, 284, 14},   {10.5, 366, 12},   {50, 524, 12},   {75, 524, 12},    {-600, 124, 12},
      {0.125, 324, 10}, {0.375, 326, 10},  // 4 x cents rounds halves to even: 0.5 to 0, 1.5 to 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListenScreen::NeedleX(c.cents), c.x) << c.cents << " cents";
    EXPECT_EQ(ListenScreen::NeedleColour(c.cents), c.colour) << c.cents << " cents";
  }
}

TEST(ListenScreen, CentsText) {
  // A small negative value that rounds to zero must show as "+0.0" and not "-0.0". 49.96 rounds up
  // to "+50.0".
  const std::pair<double, const char*> cases[] = {
      {3.93, "+3.9 cents"}, {-12.04, "-12.0 cents"}, {-0.04, "+0.0 cents"}, {0, "+0.0 cents"}, {49.96, "+50.0 cents"}};
  for (const auto& [cents, text] : cases) EXPECT_EQ(ListenScreen::CentsText(cents), text) << cents;
}

TEST(ListenPrint, OneLinePerStep) {
  const ListenTargets equal(ParseTuning("standard"), PitchTable::Equal(440));
  const ListenTargets original(ParseTuning("standard"), PitchTable::Original());
  EXPECT_EQ(ListenPrintLine(0.55, true, 110.25, equal), "0.550 110.250 A2 +3.93\n");
  // No open string of the standard tuning is F#3, so this row shows that the printed line names
  // the nearest note of the scale even when the targets are the strings of a tuning.
  EXPECT_EQ(ListenPrintLine(1.0, true, 185.0, equal), "1.000 185.000 F#3 +0.03\n");
  // When nothing was heard, dashes replace the frequency, the name and the cents, and the 0 passed
  // as the frequency is not printed. The time is still there, so the steps can be followed without
  // gaps.
  EXPECT_EQ(ListenPrintLine(0.01, false, 0, equal), "0.010 - - -\n");
  // Against the tuner's own notes: its D3 target is 148.516 Hz.
  EXPECT_EQ(ListenPrintLine(2.5, true, 148.516, original), "2.500 148.516 D3 +0.00\n");
}

TEST(KeyInput, PollTakesWhatIsTypedAheadWithoutWaiting) {
  TypeAheadBuffer buffer;
  TypeAheadKeyboard keyboard(buffer);
  KeyInput keys(keyboard);
  EXPECT_FALSE(keys.PollKeystroke().has_value());
  // Two keys are put in before the first is taken, which shows that one poll removes one key and
  // that they come out in the order typed.
  buffer.Press(Keystroke{'5'});
  buffer.Press(Keystroke{'q'});
  EXPECT_EQ(keys.PollKeystroke(), Keystroke{'5'});
  EXPECT_EQ(keys.PollKeystroke(), Keystroke{'q'});
  EXPECT_FALSE(keys.PollKeystroke().has_value());
  // The buffer is empty both before and after closing. Before, a poll returns no value; afterwards
  // it throws ProgramClosed, so a loop that just polls still learns that it has to end.
  buffer.Close();
  EXPECT_THROW(keys.PollKeystroke(), ProgramClosed);
}

class FileInput : public BinaryTest {};

TEST_F(FileInput, BlocksArriveAtTheirVirtualTime) {
  // 44.1 kHz heard by a 48 kHz timeline: input sample n at n x 48000 / 44100.
  const auto path = folder_ / "tone.wav";
  test::WriteSoundFile(path, test::Sawtooth(220, 44100, 0.025), {44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT});
  std::vector<std::uint64_t> passed;
  // The callback gets the time of a block's last sample on the 48 kHz timeline, rounded up: sample
  // 440 is 478.9 and gives 479, and 1101 is 1198.4 and gives 1199. The final read of 0 samples
  // makes no call, hence three entries for four reads.
  FileSoundInput input(path.string(), 48000, [&](std::uint64_t sample) { passed.push_back(sample); });
  EXPECT_EQ(input.SampleRate(), 44100u);
  // 441 samples are 10 ms at 44.1 kHz. Reads fill the whole block until the file runs short.
  std::vector<float> block(441);
  EXPECT_EQ(input.ReadBlock(block), 441u);
  EXPECT_EQ(input.ReadBlock(block), 441u);
  EXPECT_EQ(input.ReadBlock(block), 1102u - 882u);  // 0.025 s is 1102 samples: the end
  EXPECT_EQ(input.ReadBlock(block), 0u);
  // The last sample of each block: 440, 881, 1101.
  EXPECT_EQ(passed, (std::vector<std::uint64_t>{479, 959, 1199}));
  // Reaching the end of the file is a normal end, not a failure, so the text stays empty.
  EXPECT_EQ(input.Failure(), "");
}

TEST_F(FileInput, RatesTheDetectorCannotReadAreRefused) {
  const auto path = folder_ / "low.wav";
  test::WriteSoundFile(path, test::Sawtooth(220, 4000, 0.1), {4000, 1});
  // The constructor itself refuses the 4 kHz file, so no block of it can be read.
  EXPECT_THROW(FileSoundInput(path.string(), 48000, [](std::uint64_t) {}), OutsideFileError);
}

class ListenRun : public BinaryTest {
 protected:
  // The tone is generated at the same rate that goes into the file's layout. With two different
  // rates the pitch heard would not be hz.
  void MakeTone(const std::string& name, double hz, double seconds, const test::SoundFileLayout& layout = {}) {
    test::WriteSoundFile(folder_ / name, test::Sawtooth(hz, layout.rate, seconds), layout);
  }
  // The --print lines of a run.
  static std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    // getline yields no extra empty string after the last line break, so the number of lines
    // equals the number of steps printed.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(ListenRun, BadInputIsRefusedWithTheFileAndTheFault) {
  // The temporary stream is destroyed at the end of the statement, which writes and closes the
  // file before the program is run on it.
  std::ofstream(folder_ / "text.wav") << "not a sound file\n";
  std::ofstream(folder_ / "empty.wav");
  std::filesystem::create_directory(folder_ / "folder.wav");
  struct Case {
    const char* file;
    const char* fault;
  };
  // The first two files exist but hold no sound, while the last two paths can't be opened as a
  // file. Each must produce its own message, with the file's name in front.
  const Case cases[] = {
      {"text.wav", "text.wav: cannot be read as sound"},
      {"empty.wav", "empty.wav: cannot be read as sound"},
      {"folder.wav", "folder.wav: is a folder, not a file"},
      {"missing.wav", "missing.wav: No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto result = Run(std::string("listen --headless --print --input-wav ") + c.file);
    EXPECT_EQ(result.status, 2) << c.file;
    EXPECT_NE(result.err.find(std::string("harmonimeter: ") + c.fault), std::string::npos) << c.file << ": " << result.err;
    // Nothing may appear on standard output, so the input has to be refused before the first step
    // is printed.
    EXPECT_EQ(result.out, "") << c.file;
  }
}

TEST_F(ListenRun, TheRunEndsWithTheFile) {
  // 0.3 s in steps of 10 ms makes 30 lines, whatever the file's format; this one is 16-bit stereo
  // at 22.05 kHz.
  MakeTone("tone.wav", 110.25, 0.3, {22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16});
  const auto result = Run("listen --headless --print --input-wav tone.wav");
  ASSERT_EQ(result.status, 0) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 30u);  // one step every 10 ms
  EXPECT_EQ(lines.front(), "0.010 - - -");
  // Just the time is compared, so the test does not depend on the last reading.
  EXPECT_EQ(lines.back().substr(0, 6), "0.300 ");
}

TEST_F(ListenRun, AWaitLetsThatMuchInputPassAndQEnds) {
  // The tone lasts 2 s, far longer than the wait of 500 ms, so a last line near 0.5 s can come
  // from the key alone and not from the end of the file.
  MakeTone("tone.wav", 110.25, 2.0, {44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT});
  for (const char* quit : {"q", "esc"}) {
    const auto result = Run(std::string("listen --headless --print --input-wav tone.wav --keys 'wait=500,") + quit + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = Lines(result.out);
    ASSERT_FALSE(lines.empty());
    // The key is seen after the block in progress when the wait is over.
    const double last = std::stod(lines.back());
    // One step is 10 ms, so the upper limit leaves room for two steps after the wait.
    EXPECT_GE(last, 0.5) << quit;
    EXPECT_LE(last, 0.52) << quit;
    EXPECT_NE(lines.back().find(" A2 +3.9"), std::string::npos) << lines.back();
  }
}

TEST_F(ListenRun, StringKeysSoundTheTargetOneOctaveUpWhileListening) {
  MakeTone("tone.wav", 110.25, 1.0);
  struct Case {
    const char* options;
    double hz;  // the A string's tone, one octave above the open string
  };
  // The sounded note follows the same pitch options as the targets. For the tuner's own table
  // 10847 >> 1 is 5423, and 1,193,180 / 5423 is 220.022 Hz.
  const Case cases[] = {
      {"", 220.0},
      {"--a4 432", 216.0},
      {"--pitch original", 1193180.0 / (10847 >> 1)},  // "o1a", 220.022 Hz
  };
  for (const Case& c : cases) {
    // The input lasts 1 s, but the keys end the run after 200 + 300 ms. Key 5 is pressed at 0.2 s,
    // so the note should sound from there until the quit at 0.5 s.
    const auto result = Run(std::string("listen --headless --print --input-wav tone.wav --wav out.wav ") + c.options +
                            " --keys 'wait=200,5,wait=300,q'");
    ASSERT_EQ(result.status, 0) << c.options << ": " << result.err;
    // Listening went on while the note sounded.
    const auto lines = Lines(result.out);
    // Half a second in steps of 10 ms gives at least 50 lines. Fewer would mean that steps were
    // skipped during the note.
    ASSERT_GE(lines.size(), 50u) << c.options;
    // ReadWav fills this in, so it is valid as a divisor just after the call below.
    std::uint32_t rate = 0;
    const auto samples = binary_test::ReadWav(folder_ / "out.wav", rate);
    const auto soundings = test::Soundings(samples, 1000, 480);
    // Exactly one sounding is required before soundings[0] is used; an empty result would make the
    // index invalid.
    ASSERT_EQ(soundings.size(), 1u) << c.options;
    EXPECT_NEAR(soundings[0].first / double(rate), 0.2, 0.02) << c.options;
    EXPECT_NEAR(soundings[0].last / double(rate), 0.5, 0.03) << c.options;
    // The tolerance of 0.01 Hz is tight enough to tell the table's 220.022 Hz from the 220 Hz of
    // equal temperament.
    EXPECT_NEAR(test::MeasureHz(samples, soundings[0], rate), c.hz, 0.01) << c.options;
  }
}

TEST_F(ListenRun, TargetsAreEqualTemperedUnlessThePitchIsOriginal) {
  // The tuner's own D3, an octave down: 1,193,180 / (16070 >> 2) / 2 = 148.516 Hz,
  // 19.7 cents above equal temperament's.
  MakeTone("d.wav", 1193180.0 / (16070 >> 2) / 2, 1.0);
  std::ofstream(folder_ / "original.conf") << "pitch = original\n";
  struct Case {
    const char* options;
    const char* reading;
  };
  // The last row shows that --a4 on the command line overrides the pitch in the settings file.
  // Raising A4 from 440 to 442 lifts the targets by 1200 log2(442 / 440) = 7.85 cents, so the
  // reading falls from +19.74 to +11.89.
  const Case cases[] = {
      {"--no-settings", " D3 +19.7"},
      {"--no-settings --a4 440", " D3 +19.7"},
      {"--no-settings --pitch original", " D3 +0.0"},
      {"--settings original.conf", " D3 +0.0"},
      {"--settings original.conf --a4 442", " D3 +11.89"},
  };
  for (const Case& c : cases) {
    const auto result = Run(std::string("listen --headless --print --input-wav d.wav ") + c.options);
    ASSERT_EQ(result.status, 0) << c.options << ": " << result.err;
    const auto lines = Lines(result.out);
    ASSERT_FALSE(lines.empty()) << c.options;
    // The last line is used because the first steps of a run may have no reading yet.
    EXPECT_NE(lines.back().find(c.reading), std::string::npos) << c.options << ": " << lines.back();
  }
}

TEST_F(ListenRun, ListenOnlyOptionsAreCheckedBeforeAnythingRuns) {
  // The file exists and holds a usable tone, so a refusal in the rows below comes from the options
  // and not from the input.
  MakeTone("tone.wav", 110.25, 0.2);
  // The rows cover an input that is not given, a file without --headless, a capture device in a
  // headless run, two inputs at once, and a tuning of two notes. Each message has to point at the
  // option concerned.
  const std::pair<const char*, const char*> cases[] = {
      {"listen --headless", "needs --input-wav FILE"},
      {"listen --input-wav tone.wav", "add --headless"},
      {"listen --headless --input mic", "--input NAME is a capture device of the window"},
      {"listen --input-wav tone.wav --input mic", "--input excludes --input-wav"},
      {"listen --headless --input-wav tone.wav --tuning 'E2 A2'", "--tuning"},
  };
  for (const auto& [arguments, message] : cases) {
    const auto result = Run(arguments);
    // Status 2 is also what unusable input files give, unlike the 1 that Program::Run returns for
    // a run-time error.
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.err.find(message), std::string::npos) << arguments << ": " << result.err;
  }
}

}  // namespace
}  // namespace hm
