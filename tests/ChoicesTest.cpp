// SPDX-License-Identifier: GPL-2.0-or-later
// The choices' one table, through every front end: the command line, the
// settings file and the page's address take the same values and refuse the
// same ones with the same words; and the settings file's own grammar.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "choices/Applications.hpp"
#include "choices/Choices.hpp"
#include "choices/SettingsText.hpp"
#include "app/Tuning.hpp"
#include "common/OutsideFile.hpp"
#include "common/ShownText.hpp"
#include "hosts/browser/PageSettings.hpp"
#include "tests/BinaryRun.hpp"
#include "tests/TestSoundFiles.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;

// Runs tables of cases against the choices code, partly by direct calls and partly by starting the
// program and comparing its exit status and output. A case here pairs a key and a written value
// with the words that refuse it; empty words mean the value is taken. The first test derives every
// front end's expected message from that one row, so only the text around it differs between them.
// The tests that start the program share a fixture and write their input files into its folder,
// while the later ones call the reading, writing and table-building functions directly.
struct ValueCase {
  const char* key;
  std::string value;
  std::string fault;  // after the quoted value; empty: taken
};

// Values as they are written, good and bad, for every front end.
const ValueCase kValues[] = {
    {"a4", "442", ""},
    {"a4", "441.5", ""},
    {"a4", "+390", ""},
    {"a4", "500.000", ""},
    {"a4", "0x1b8", "is not a decimal number of Hz"},
    {"a4", "nan", "is not a decimal number of Hz"},
    {"a4", "inf", "is not a decimal number of Hz"},
    {"a4", "-infinity", "is not a decimal number of Hz"},
    {"a4", "4.4e2", "is not a decimal number of Hz"},
    {"a4", "442Hz", "is not a decimal number of Hz"},
    {"a4", "389.99", "is outside 390 to 500 Hz"},
    {"a4", "500.01", "is outside 390 to 500 Hz"},
    {"a4", "-440", "is outside 390 to 500 Hz"},
    {"a4", "\x1b[2J\x01", "is not a decimal number of Hz"},
    {"pitch", "equal", ""},
    {"pitch", "Original", ""},
    {"pitch", "just", "is not original or equal"},
    {"tuning", "Drop-D", ""},
    {"tuning", "C#2 G#2 C#3 F#3 A#3 D#4", ""},
    {"tuning", "bass-4", ""},
    {"tuning", "D2 A2 D3 G3 B3 H4", "is not a tuning: the note \"H4\" does not start with a letter A-G"},
    {"tuning", "E1 A1", "is not a tuning: it has 2 notes; a tuning is one of " + TuningPresetNames() + ", or " + kTuningOrder},
    {"tuning", "A0 E1 A1 D2", "is not a tuning: the note \"A0\" is out of range: strings go from B0 to C8"},
    {"volume", "0", ""},
    {"volume", "100", ""},
    {"volume", "101", "is not a whole number from 0 to 100"},
    {"volume", "1.5", "is not a whole number from 0 to 100"},
    {"volume", "0x10", "is not a whole number from 0 to 100"},
    {"volume", "-0", "is not a whole number from 0 to 100"},
    {"hold", "yes", ""},
    {"hold", "OFF", ""},
    {"hold", "1", ""},
    {"hold", "maybe", "is not true or false (nor yes or no, on or off, 1 or 0)"},
    {"mode", "Chromatic", ""},
    {"mode", "nearest", "is not strings or chromatic"},
    {"display", "strobe", ""},
    {"display", "dial", "is not needle, strobe or both"},
    {"window-size", "800x600", ""},
    {"window-size", "639x480", "is outside 640x480 to 16384x16384"},
    {"window-size", "800", "is not WIDTHxHEIGHT in pixels (such as 1280x960)"},
    {"scaling", "Fit", ""},
    {"scaling", "blurry", "is not sharp, integer or fit"},
};

// "KEY: \"VALUE\" FAULT", the part every front end shares.
std::string Expected(const ValueCase& c) { return std::string(c.key) + ": " + QuotedText(c.value) + " " + c.fault; }

// The fixture supplies folder_ and Run. Files are written under folder_, and the commands name
// them without a path.
class ChoicesEverywhere : public BinaryTest {};

// Takes each value through the table, the settings file and, where the choice has them, the
// command line and the page's address. For 389.99 the shared part is a4: "389.99" is outside 390
// to 500 Hz; the file puts its name and line number in front, the address its own prefix, and the
// command line shows the option in place of the key.
TEST_F(ChoicesEverywhere, EveryFrontEndTakesAndRefusesTheSameValuesInTheSameWords) {
  for (const ValueCase& c : kValues) {
    // One value holds an escape sequence, so the trace shows it escaped instead of sending it raw
    // to the terminal.
    SCOPED_TRACE(std::string(c.key) + " = " + ShownText(c.value));
    const ChoiceEntry* entry = FindChoice(c.key);
    // Must stop the test on failure, since the entry is dereferenced below.
    ASSERT_NE(entry, nullptr);
    const bool good = c.fault.empty();

    // The table itself.
    Choices choices;
    // ReadChoice returns the fault as text, and an empty text when the value is taken.
    EXPECT_EQ(ReadChoice(*entry, c.value, choices), good ? "" : Expected(c));

    // The settings file, with the value quoted (so that blanks and # stay).
    {
      std::ofstream(folder_ / "choices.conf") << "# one value\n" << c.key << " = \"" << c.value << "\"\n";
      const auto result = Run("tones --settings choices.conf");
      EXPECT_EQ(result.status, good ? 0 : 2) << result.err;
      EXPECT_EQ(result.err, good ? "" : "harmonimeter: choices.conf:2: " + Expected(c) + "\n");
    }
    // Unquoted too, where nothing in it needs quotes.
    if (c.value.find_first_of("\x1b\x01") == std::string::npos) {
      // Here the setting is the first line, hence bare.conf:1 below. The tuning with sharps also
      // goes this way: the # in C#2 belongs to the value, while the one after the blanks starts
      // the comment.
      std::ofstream(folder_ / "bare.conf") << c.key << " = " << c.value << "   # a comment\n";
      const auto result = Run("tones --settings bare.conf");
      EXPECT_EQ(result.err, good ? "" : "harmonimeter: bare.conf:1: " + Expected(c) + "\n");
    }

    // The command line, for the choices it takes with a value.
    if (!entry->option.empty() && !entry->argument.empty()) {
      // The value reaches the command line through a file, because the shell does not interpret
      // the result of $(cat value) again; inside double quotes its blanks and control bytes arrive
      // unchanged as one argument.
      std::ofstream(folder_ / "value") << c.value;
      // Before the subcommand: tones takes only the choices it uses, the
      // program every one of them.
      const auto result = Run("--no-settings " + std::string(entry->option) + " \"$(cat value)\" tones");
      EXPECT_EQ(result.status, good ? 0 : 2) << result.err;
      EXPECT_EQ(result.err, good ? "" : "harmonimeter: " + std::string(entry->option) + ": " + QuotedText(c.value) +
                                             " " + c.fault + "\nRun with --help for more information.\n");
    }

    // The page's address, for the choices the page takes.
    if (entry->uses & kUsePage) {
      // The key and value are joined as they stand, without percent-encoding, even where the value
      // holds blanks or a #.
      const ParsedPageSettings parsed = ParsePageSettings(std::string(c.key) + "=" + c.value);
      std::vector<std::string> warnings;
      // The whole list is compared, so a good value must give no warning and a bad one exactly
      // one.
      if (!good) warnings.push_back("the address: " + Expected(c));
      EXPECT_EQ(parsed.warnings, warnings);
      if (good && std::string(c.key) == "tuning" && c.value == "bass-4") {  // the listener's, not the tuning screen's
        EXPECT_EQ(parsed.tunerNotice, "the address: tuning: \"bass-4\" has 4 strings; the tuning screen sounds six; "
                                      "standard tuning instead");
      }
    }
  }
}

// Checks both directions: an option must appear in the help of each command that uses it and be
// absent from the others. The uses are bit flags, so one entry can belong to several commands.
TEST_F(ChoicesEverywhere, EachHelpListsTheChoicesItTakesWithoutCli11sNotes) {
  struct Case {
    const char* command;
    unsigned use;
  };
  // The empty command is the program itself, without a subcommand.
  const Case cases[] = {{"", kUseTuner}, {"tones", kUseTones}, {"play", kUsePlay}, {"listen", kUseListen}, {"draw", kUseWindow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto help = Run(std::string(c.command) + " --help");
    ASSERT_EQ(help.status, 0);
    for (const ChoiceEntry& entry : ChoiceTable()) {
      if (entry.option.empty()) continue;
      // Looks for the name at a line's start, after a newline and two blanks, and requires a blank
      // or newline behind it. Without that end, an option would also be found inside a longer one
      // that begins with the same letters.
      const bool listed = help.out.find("\n  " + std::string(entry.option) + " ") != std::string::npos ||
                          help.out.find("\n  " + std::string(entry.option) + "\n") != std::string::npos;
      EXPECT_EQ(listed, (entry.uses & c.use) != 0) << entry.option;
    }
    EXPECT_EQ(help.out.find("Needs:"), std::string::npos);
    EXPECT_EQ(help.out.find("Excludes:"), std::string::npos);
  }
  // Whole numbers are decimal too.
  for (const char* rate : {"0x2EE0", "8000.5", "-8000", "7999", "192001"}) {
    // 0x2EE0 is 12000, within the range, so only its notation can be the reason to refuse it. 7999
    // and 192001 lie one outside each limit, and all five get the same message.
    SCOPED_TRACE(rate);
    const auto result = Run(std::string("--headless --keys 3 --rate ") + rate);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "harmonimeter: --rate: \"" + std::string(rate) +
                              "\" is not a whole number of samples a second from 8000 to 192000\n"
                              "Run with --help for more information.\n");
  }
  // Read as octal, 010000 would be 4096, below the minimum of 8000, and the run would fail. Status
  // 0 therefore shows that it was read as decimal.
  EXPECT_EQ(Run("--headless --keys 3 --rate 010000 --wav r.wav").status, 0) << "010000 is ten thousand, not octal";
  // The run options in words where they matter.
  const auto keys = Run("--keys 2,3");
  EXPECT_EQ(keys.status, 2);
  EXPECT_EQ(keys.err, "harmonimeter: --keys is for headless runs: add --headless\n");
  // a.conf is not created in this test; the message must be about the two options, not about the
  // file.
  EXPECT_EQ(Run("listen --settings a.conf --no-settings").err,
            "harmonimeter: --settings FILE and --no-settings cannot go together\n");
}

// The input is a sawtooth at 41.203 Hz, which is E1, a string of each tuning listed. The keys then
// press one number per string, up to 8, so a string number that is refused would show in the
// status or in the error output.
TEST_F(ChoicesEverywhere, TheListenerTakesOtherInstrumentsAndSoundsEveryString) {
  test::WriteSoundFile(folder_ / "e1.wav", test::Sawtooth(41.203, 48000, 0.5), {});
  struct Case {
    const char* tuning;
    const char* keys;
    const char* heard;  // the last --print line's note and string match
  };
  const Case cases[] = {
      {"bass-4", "1,2,3,4", "E1"},
      {"Bass-5", "1,2,3,4,5", "E1"},
      {"eight-string", "1,2,3,4,5,6,7,8", "E1"},
      {"B0 E1 A1 C8", "1,2,3,4", "E1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tuning);
    // The single quotes keep a tuning written as notes, such as B0 E1 A1 C8, together as one
    // argument.
    const auto result = Run(std::string("listen --no-settings --headless --print --input-wav e1.wav --tuning '") +
                            c.tuning + "' --keys 'wait=300," + c.keys + ",wait=100'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The blanks on both sides make E1 a word of its own. A failure prints just the first 200
    // characters of the output.
    EXPECT_NE(result.out.find(std::string(" ") + c.heard + " "), std::string::npos) << result.out.substr(0, 200);
  }
}

// With neither choice set, the listener gets an equal-tempered table at 440 Hz and the other three
// applications get the original one. An A4 by itself is enough to select equal temperament, and an
// explicit pitch overrides the application's default. For a table that is not equal-tempered, A4()
// is 0.
TEST(ChoicesBuild, ThePitchTableFollowsTheChoicesAndEachApplicationsDefault) {
  using App = ChoiceApplication;
  struct Case {
    const char* name;
    std::optional<PitchChoice> pitch;
    std::optional<double> a4;
    App application;
    bool equal;
    double a4Hz;  // of an equal table
  };
  const Case cases[] = {
      {"nothing, the tuner", {}, {}, App::Tuner, false, 0},
      {"nothing, tones", {}, {}, App::Tones, false, 0},
      {"nothing, play", {}, {}, App::Play, false, 0},
      {"nothing, the listener", {}, {}, App::Listen, true, 440},
      {"an A4 alone", {}, 442.5, App::Tuner, true, 442.5},
      {"equal", PitchChoice::Equal, {}, App::Tones, true, 440},
      {"original, the listener", PitchChoice::Original, {}, App::Listen, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choices choices;
    choices.pitch = c.pitch;
    choices.a4 = c.a4;
    const PitchTable table = BuildPitchTable(choices, c.application);
    EXPECT_EQ(table.IsEqualTempered(), c.equal);
    EXPECT_EQ(table.A4(), c.a4Hz);
  }
}

TEST(ChoicesText, DecimalsReadAndWriteWithoutNegativeZero) {
  EXPECT_EQ(ReadDecimal("-0"), 0.0);
  // -0.0 compares equal to 0.0, so the comparison above cannot tell them apart; only the sign bit
  // can.
  EXPECT_FALSE(std::signbit(*ReadDecimal("-0.0")));
  EXPECT_EQ(ReadDecimal(".5"), 0.5);
  EXPECT_EQ(ReadDecimal("5."), 5.0);
  // A point may lack digits on one side, but not on both.
  EXPECT_EQ(ReadDecimal("."), std::nullopt);
  EXPECT_EQ(ReadDecimal(""), std::nullopt);
  EXPECT_EQ(WriteDecimal(-0.0), "0");
  EXPECT_EQ(WriteDecimal(441.5), "441.5");
  EXPECT_EQ(WriteDecimal(440), "440");
  // 432.1 has no exact binary form; the text must still be the short one, without a tail of
  // rounding digits.
  EXPECT_EQ(WriteDecimal(432.1), "432.1");
}

// The first = splits the line, so 440 = 442 is the value of a4. A # opens a comment at the start
// of the line or after a blank, which is why "pitch # = equal" has no = left and is a fault.
// Quotes keep blanks and # in the value, and after the closing quote only a blank may precede a
// comment.
TEST(ChoicesText, SettingsLinesAsPeopleWriteThem) {
  struct Case {
    const char* line;
    SettingsLine::Kind kind;
    const char* key;
    const char* value;
  };
  using Kind = SettingsLine::Kind;
  const Case cases[] = {
      {"", Kind::Blank, "", ""},
      {"   # a comment", Kind::Blank, "", ""},
      {"#tuning = drop-d", Kind::Blank, "", ""},
      {"tuning = C#2 G#2 C#3 F#3 A#3 D#4", Kind::Setting, "tuning", "C#2 G#2 C#3 F#3 A#3 D#4"},
      {"tuning = C#2 G#2 C#3 F#3 A#3 D#4 # sharps", Kind::Setting, "tuning", "C#2 G#2 C#3 F#3 A#3 D#4"},
      {"\ta4\t=\t415\t#\tbaroque", Kind::Setting, "a4", "415"},
      {"tuning = \"  E2 A2 # D3 G3 B3 E4 \"  # quoted", Kind::Setting, "tuning", "  E2 A2 # D3 G3 B3 E4 "},
      {"hold=yes", Kind::Setting, "hold", "yes"},
      {"a4 = # none", Kind::Setting, "a4", ""},
      {"a4 = 440 = 442", Kind::Setting, "a4", "440 = 442"},
      {"equal", Kind::Fault, "", ""},
      {"pitch # = equal", Kind::Fault, "", ""},
      {"tuning = \"drop-d", Kind::Fault, "", ""},
      {"tuning = \"drop-d\"x", Kind::Fault, "", ""},
      {"tuning = \"drop-d\"# no blank", Kind::Fault, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SettingsLine line = ReadSettingsLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << line.fault;
    // Key and value count for settings only; in the other rows they are empty placeholders.
    if (c.kind != Kind::Setting) continue;
    EXPECT_EQ(line.key, c.key);
    EXPECT_EQ(line.value, c.value);
  }
}

// Compares whole texts, so everything around a changed value must survive byte for byte: comments,
// CRLF line ends, a leading byte order mark, and a last line without a newline. A key that has no
// line yet is appended.
TEST(ChoicesText, OnlyTheChangedKeysLinesAreRewritten) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<std::pair<std::string, std::string>> changes;
    const char* after;
  };
  const Case cases[] = {
      {"an empty file", "", {{"tuning", "drop-d"}}, "tuning = drop-d\n"},
      {"a line in place, its comment kept",
       "# my guitar\r\ntuning = standard   # for now\r\nhold = yes\r\n",
       {{"tuning", "open-g"}},
       "# my guitar\r\ntuning = open-g   # for now\r\nhold = yes\r\n"},
      {"a4 with pitch, one replaced and one added",
       "\xEF\xBB\xBFpitch=original\na4 = 440",
       {{"a4", "441.5"}, {"pitch", "equal"}},
       "\xEF\xBB\xBFpitch=equal\na4 = 441.5"},
      {"a value that needs quotes", "volume = 10\n", {{"tuning", " E2 A2 D3 G3 B3 E4"}},
       "volume = 10\ntuning = \" E2 A2 D3 G3 B3 E4\"\n"},
      {"every line of the key, bad lines kept", "mode = strings\nnot a setting\nmode=strings\n",
       {{"mode", "chromatic"}}, "mode = chromatic\nnot a setting\nmode=chromatic\n"},
      {"a key with no value", "tuning =\n", {{"tuning", "dadgad"}}, "tuning = dadgad\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string after = RewriteSettingsText(c.before, c.changes);
    EXPECT_EQ(after, c.after);
    // What is written reads back as written.
    const Choices read = ReadSettingsText(after.substr(0, after.find("not a setting")), "x");
    for (const auto& [key, value] : c.changes) {
      Choices expected;
      ReadChoice(*FindChoice(key), value, expected);
      // Compares the written form of the changed key alone, so other settings in the file do not
      // matter.
      EXPECT_EQ(FindChoice(key)->write(read), FindChoice(key)->write(expected)) << key;
    }
  }
}

TEST(ShownText, ControlBytesAndBrokenUtf8AreEscapedAndLongTextShortened) {
  // The length 9 is given because the text contains a zero byte, which would otherwise end it
  // after the b.
  EXPECT_EQ(ShownText(std::string("a\x1b[31mb\0c", 9)), "a\\x1b[31mb\\x00c");
  EXPECT_EQ(ShownText("caf\xC3\xA9 \xE2\x80\xA6"), "caf\xC3\xA9 \xE2\x80\xA6");
  // The lead byte has no continuation, so it alone is escaped and the bracket after it stays.
  EXPECT_EQ(ShownText("\xC3(\xFF\x7F"), "\\xc3(\\xff\\x7f");
  EXPECT_EQ(ShownText("\xC2\x9B"), "\\xc2\\x9b");  // a C1 control
  // The limit is 60 characters: the 61st is replaced by an ellipsis, and a text of exactly 60
  // stays whole.
  EXPECT_EQ(ShownText(std::string(61, 'x')), std::string(60, 'x') + "\xE2\x80\xA6");
  EXPECT_EQ(ShownText(std::string(60, 'x')), std::string(60, 'x'));
  // ShownName escapes in the same way but does not shorten, so a long path stays complete.
  EXPECT_EQ(ShownName("/a/" + std::string(70, 'x') + "\n"), "/a/" + std::string(70, 'x') + "\\x0a");
}

}  // namespace
}  // namespace hm
