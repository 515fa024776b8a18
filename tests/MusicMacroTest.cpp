// SPDX-License-Identifier: GPL-2.0-or-later
// Music macro strings and the entries they queue (or error 5).
#include "sound/MusicMacro.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/RunTimeError.hpp"
#include "tests/Fakes.hpp"

namespace hm {
namespace {

using test::TickTestClock;
using Entries = std::vector<NoteEntry>;

// A macro player whose foreground waits run ticks on a test time base.
struct Player {
  // The observer holds this, so a Player must stay where it was built: a copy's notes would still
  // be recorded in the original's list.
  Player() {
    tone.InitToneOutput();
    music.ResetMusicSettings();
    tone.SetEntryObserver([this](const NoteEntry& e) { queued.push_back(e); });
  }
  // The error number PlayMacro raised, if any.
  std::optional<std::uint16_t> Play(std::string_view text) {
    try {
      // Passing the player's own variables lets a test add strings and numbers first and then
      // refer to them in the text.
      music.PlayMacro(text, &variables);
    } catch (const RunTimeError& error) {
      return error.Number();
    }
    return std::nullopt;
  }

  // Members are built in the order declared, so time must come before tone, which takes it for
  // both arguments, and tone before music.
  TickTestClock time;
  ToneOutput tone{time, time};
  MusicMacro music{tone};
  MacroVariables variables;
  Entries queued;
};

// Each octave up halves the divisor of octave 0 by a shift that drops the fraction. A bare C gives
// this value, as the default octave is 4.
constexpr std::uint16_t kC4 = 18078 >> 4;  // 1129
// An entry is a divisor, the ticks it sounds and the silent ticks after it. At the default tempo a
// whole note has 1165 ticks, so a quarter has 291; an eighth of that, 36, is silence and 255
// remain.
constexpr NoteEntry kQuarter(std::uint16_t divisor) { return {divisor, 255, 36}; }
// The first 36 stands in the divisor's place in rests of any length; the last is the silence,
// which does vary, as in P8. with {36, 190, 27}.
constexpr NoteEntry kRestQuarter{36, 255, 36};

struct Case {
  std::string text;
  Entries entries;  // queued, in order (before the error, for an error row)
  bool error = false;
};

// Each row gets a new Player, so settings made by one text can't reach the next. Entries and
// nesting depth are checked for error rows too, since an error must keep the earlier notes and
// still unwind the depth to 0.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    Player p;
    const auto error = p.Play(c.text);
    if (c.error) {
      EXPECT_EQ(error, std::optional<std::uint16_t>(kIllegalFunctionCall));
    } else {
      EXPECT_EQ(error, std::nullopt);
    }
    EXPECT_EQ(p.queued, c.entries);
    EXPECT_EQ(p.music.Settings().nestingDepth, 0);
  }
}

TEST(MusicMacroTest, StringsAndTheirEntries) {
  // Each dot adds half of the previous part, rounded down: C.. has 291 + 145 + 72 = 508 ticks, 63
  // of them silent. MS makes half the length silent and ML none. Octave steps stop at 0 and 6, and
  // N ignores the octave. A flat is written with a minus, so Cb is two notes. C655360 plays a C
  // because its number counts as absent after five digits; the 0 left over is then read as a
  // command and fails.
  RunCases({
      // The tuner's six reference notes.
      {"o1l1e....", {{7231, 1974, 281}}},
      {"o1l1a....", {{5423, 1974, 281}}},
      {"o2l1d....", {{4017, 1974, 281}}},
      {"o2l1g....", {{3013, 1974, 281}}},
      {"o2l1b....", {{2410, 1974, 281}}},
      {"o3l1e....", {{1807, 1974, 281}}},
      {"O2L1B....", {{2410, 1974, 281}}},
      {"o 2 l 1 b . . . .", {{2410, 1974, 281}}},
      // Nothing at all.
      {"", {}},
      {" \t\n,; ,", {}},
      // Lengths and dots.
      {"C", {kQuarter(kC4)}},
      {"C4.", {{kC4, 382, 54}}},
      {"C..", {{kC4, 445, 63}}},
      {"C8", {{kC4, 127, 18}}},
      {"C 8", {{kC4, 127, 18}}},
      {"L8C", {{kC4, 127, 18}}},
      {"L8C4", {kQuarter(kC4)}},
      {"C1", {{kC4, 1020, 145}}},
      {"C64", {{kC4, 16, 2}}},
      {"C65536", {kQuarter(kC4)}},   // a number past 65535 counts as absent
      {"C70000", {kQuarter(kC4)}},
      // Tempo and articulation.
      {"T120C", {kQuarter(kC4)}},
      {"T255 L64 C", {{kC4, 7, 1}}},
      {"T32 C1", {{kC4, 3823, 546}}},
      {"ML C1", {{kC4, 1165, 0}}},
      {"MS C1", {{kC4, 583, 582}}},
      {"ms mn C", {kQuarter(kC4)}},
      {"MLC MNC", {{kC4, 291, 0}, kQuarter(kC4)}},
      // Pitches: octaves, accidentals, note numbers.
      {"O2A", {kQuarter(2711)}},
      {"o0c o6b", {kQuarter(18078), kQuarter(150)}},
      {"O6>C", {kQuarter(18078 >> 6)}},
      {"O0<C", {kQuarter(18078)}},
      {"O3>C<<C", {kQuarter(18078 >> 4), kQuarter(18078 >> 2)}},
      {"C#", {kQuarter(17016 >> 4)}},
      {"C+", {kQuarter(17016 >> 4)}},
      {"c #", {kQuarter(17016 >> 4)}},
      {"D-", {kQuarter(17016 >> 4)}},
      {"E-", {kQuarter(15225 >> 4)}},
      {"F#", {kQuarter(12761 >> 4)}},
      {"B-8", {{10220 >> 4, 127, 18}}},
      {"Cb", {kQuarter(kC4), kQuarter(9642 >> 4)}},
      {"N1", {kQuarter(18078)}},
      {"N84", {kQuarter(150)}},
      {"N13", {kQuarter(18078 >> 1)}},
      {"O2N1", {kQuarter(18078)}},
      {"N0", {kRestQuarter}},
      {"N1.", {{18078, 382, 54}}},
      // Rests.
      {"P", {kRestQuarter}},
      {"P4", {kRestQuarter}},
      {"P8.", {{36, 190, 27}}},
      {"L2P", {{36, 510, 72}}},
      {"MSP1", {{36, 583, 582}}},
      // Errors, with what was queued before them kept.
      {"l0", {}, true},
      {"L65", {}, true},
      {"L", {}, true},
      {"O7", {}, true},
      {"O", {}, true},
      {"T31", {}, true},
      {"T256", {}, true},
      {"T", {}, true},
      {"N85", {}, true},
      {"N", {}, true},
      {"C65", {}, true},
      {"C0", {}, true},
      {"P0", {}, true},
      {"P65", {}, true},
      {"E#", {}, true},
      {"E+", {}, true},
      {"B#", {}, true},
      {"B+", {}, true},
      {"F-", {}, true},
      {"C-", {}, true},
      {"C##", {kQuarter(17016 >> 4)}, true},
      {"H", {}, true},
      {"1", {}, true},
      {".", {}, true},
      {"#", {}, true},
      {"=", {}, true},
      {"MX", {}, true},
      {"M", {}, true},
      {"M N", {}, true},
      {"N5 8", {kQuarter(14463)}, true},
      {"CDH", {kQuarter(kC4), kQuarter(16070 >> 4)}, true},
      {"C655360", {kQuarter(kC4)}, true},
      {"X", {}, true},
      {"XABCDE", {}, true},
      {std::string("C X\3\1\0\0", 7), {kQuarter(kC4)}, true},
      {std::string("X\3\7\0\0\0", 6), {}, true},  // no such string
      {"O=", {}, true},
  });
}

TEST(MusicMacroTest, UppercaseAndLowercaseGiveTheSameEntries) {
  const std::string text = "t150 o2 l8 c d# e f+ g a- b > c4. p16 n30 ms c mn d ml e";
  std::string upper = text;
  // toupper is undefined for negative values other than EOF, so a char that may be signed goes
  // through unsigned char first.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Player lower, higher;
  ASSERT_EQ(lower.Play(text), std::nullopt);
  ASSERT_EQ(higher.Play(upper), std::nullopt);
  // Eleven written notes, one rest and one numbered note make 13. Without this count, two empty
  // lists would also compare equal.
  EXPECT_EQ(lower.queued.size(), 13u);
  EXPECT_EQ(lower.queued, higher.queued);
}

TEST(MusicMacroTest, SettingsLastFromOneCallToTheNext) {
  Player p;
  ASSERT_EQ(p.Play("O3 L8 T60 MS"), std::nullopt);
  // 2330 is the length of a whole note at T60, twice the 1165 ticks at T120. The eighth note below
  // thus has 291 ticks, which MS splits into 146 sounding and 145 silent.
  EXPECT_EQ(p.music.Settings(), (MusicSettings{false, 3, 8, 2330, 1, 0}));
  ASSERT_EQ(p.Play("C"), std::nullopt);
  EXPECT_EQ(p.queued, (Entries{{18078 >> 3, 146, 145}}));
}

TEST(MusicMacroTest, ResetStopsTheOutputAndRestoresTheDefaults) {
  Player p;
  // MB makes Play return while the note is still sounding, so the reset has something to stop. The
  // other commands move the settings off their defaults, so that the last comparison means
  // something.
  ASSERT_EQ(p.Play("MB O6 L16 T255 ML C"), std::nullopt);
  EXPECT_TRUE(p.tone.IsOutputActive());
  p.music.ResetMusicSettings();
  EXPECT_FALSE(p.tone.IsOutputActive());
  EXPECT_EQ(p.music.Settings(), MusicSettings{});
}

TEST(MusicMacroTest, ForegroundReturnsTenTicksBeforeTheToneEnds) {
  Player p;
  ASSERT_EQ(p.Play("o3l1e...."), std::nullopt);
  // The tone starts at tick 1 and sounds for 1974 ticks, so it ends at 1975, and the call returns
  // at 1965. The 281 silent ticks are not waited for.
  EXPECT_EQ(p.time.Tick(), 1965u);
  ASSERT_EQ(p.Play(""), std::nullopt);  // still within 10 ticks of the end: at once
  EXPECT_EQ(p.time.Tick(), 1965u);
}

TEST(MusicMacroTest, AnEmptyStringWaitsForThePlayingNote) {
  Player p;
  // The mode in force at the end of the string decides whether the call waits. The quarter sounds
  // from tick 1 to 256, less 10 gives 246.
  ASSERT_EQ(p.Play("MB C MF"), std::nullopt);  // "MF" at the end: this call waits
  EXPECT_EQ(p.time.Tick(), 246u);
  Player q;
  ASSERT_EQ(q.Play("MB C"), std::nullopt);
  EXPECT_EQ(q.time.Tick(), 0u);
  ASSERT_EQ(q.Play("MF"), std::nullopt);
  EXPECT_EQ(q.time.Tick(), 246u);
}

TEST(MusicMacroTest, BackgroundModeLastsUntilMF) {
  Player p;
  ASSERT_EQ(p.Play("MBC"), std::nullopt);
  ASSERT_EQ(p.Play("D"), std::nullopt);
  EXPECT_EQ(p.time.Tick(), 0u);
  EXPECT_TRUE(p.music.Settings().background);
  ASSERT_EQ(p.Play("MFE"), std::nullopt);
  // C and D pass in full, silence included, at 291 ticks each; E is then waited for only up to 10
  // ticks before its tone ends.
  EXPECT_EQ(p.time.Tick(), 291u * 2 + 246u);
  EXPECT_EQ(p.queued.size(), 3u);
}

TEST(MusicMacroTest, MoreThan32NotesWaitEvenInBackgroundMode) {
  Player p;
  // A C64 lasts 1165 / 64 = 18 ticks. The first note is taken at tick 1 and the eighth at 1 + 7 x
  // 18 = 127, which leaves notes 9 to 40, a full queue of 32.
  std::string text = "MB";
  for (int i = 0; i < 40; ++i) text += "C64";
  ASSERT_EQ(p.Play(text), std::nullopt);
  EXPECT_EQ(p.queued.size(), 40u);
  EXPECT_EQ(p.time.Tick(), 1u + 7u * 18u);  // the 40th finds a slot when the 8th is taken
  EXPECT_EQ(p.tone.QueueCount(), 32);
}

TEST(MusicMacroTest, ErrorsKeepTheQueuedNotesPlaying) {
  Player p;
  ASSERT_EQ(p.Play("MB C D Q"), std::optional<std::uint16_t>(kIllegalFunctionCall));
  EXPECT_EQ(p.queued.size(), 2u);
  // Play returned at once in background mode, so the time passes in the shutdown, which lets both
  // quarters finish with their silences.
  p.tone.ShutdownToneOutput();
  EXPECT_EQ(p.time.Tick(), 1u + 291u * 2);
}

TEST(MusicMacroTest, SubStringsPlayInPlaceAndNest) {
  Player p;
  const std::string inner = p.variables.AddString("CD");
  // The outer text plays middle, which plays inner, so two levels are open at C and D. F follows
  // in the outer text and still sounds in octave 3.
  const std::string middle = p.variables.AddString("O3 X" + inner + " E");
  const std::string broken = p.variables.AddString("G X" + inner + " H");
  ASSERT_EQ(p.Play("X" + middle + "F"), std::nullopt);
  EXPECT_EQ(p.queued, (Entries{kQuarter(18078 >> 3), kQuarter(16070 >> 3), kQuarter(14463 >> 3), kQuarter(13559 >> 3)}));
  EXPECT_EQ(p.music.Settings().octave, 3);  // settings made inside stay
  p.queued.clear();
  EXPECT_EQ(p.Play("X" + broken + "A"), std::optional<std::uint16_t>(kIllegalFunctionCall));
  // G, C and D are queued before H fails. The A in the outer text is not reached, as the error
  // ends all levels at once.
  EXPECT_EQ(p.queued.size(), 3u);
  EXPECT_EQ(p.music.Settings().nestingDepth, 0);
}

TEST(MusicMacroTest, ASubStringThatPlaysItselfEndsInError5) {
  Player p;
  const std::string self = std::string("X\3\0\0\0\0", 6);  // the reference the first string gets
  // The string's text has to contain its own reference before that reference is handed out, so the
  // guess is checked here; if it were wrong, the test would not recurse at all.
  ASSERT_EQ(p.variables.AddString(self), self.substr(1));
  EXPECT_EQ(p.Play(self), std::optional<std::uint16_t>(kIllegalFunctionCall));
  EXPECT_EQ(p.music.Settings().nestingDepth, 0);
}

TEST(MusicMacroTest, ReferencedNumbersStandWhereverANumberGoes) {
  struct NumberCase {
    const char* name;
    std::string before;
    long double value;
    std::string after;
    std::optional<NoteEntry> entry;  // none: error 5
  };
  // Rounding comes before the range check: 64.5 goes to the even 64 and passes, 64.6 goes to 65
  // and fails. A referenced 70000 is an error, whereas a written C70000 counts as having no
  // number. L with 6.5 becomes 6, giving 1165 / 6 = 194 ticks, 24 of them silent.
  const std::vector<NumberCase> cases = {
      {"octave", "O", 2, "A", kQuarter(2711)},
      {"note length", "C", 8, "", NoteEntry{kC4, 127, 18}},
      {"default length, half rounds to even (up)", "L", 7.5L, "C", NoteEntry{kC4, 127, 18}},
      {"default length, half rounds to even (down)", "L", 6.5L, "C", NoteEntry{kC4, 170, 24}},
      {"rounded to nearest", "C", 63.6L, "", NoteEntry{kC4, 16, 2}},
      {"tempo", "T", 255, "L64C", NoteEntry{kC4, 7, 1}},
      {"note number", "N", 84, "", kQuarter(150)},
      {"rest", "P", 4, "", kRestQuarter},
      {"blanks before", "O  ", 2, "A", kQuarter(2711)},
      {"negative", "C", -1, "", std::nullopt},
      {"too large for 16 bits", "P", 70000, "", std::nullopt},
      {"out of range after rounding", "L", 64.5L, "C", NoteEntry{kC4, 16, 2}},
      {"65 after rounding", "L", 64.6L, "C", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    const std::string text = c.before + "=" + p.variables.AddNumber(c.value) + c.after;
    const auto error = p.Play(text);
    if (c.entry) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(p.queued, Entries{*c.entry});
    } else {
      EXPECT_EQ(error, std::optional<std::uint16_t>(kIllegalFunctionCall));
    }
  }
  // The number exists in this player's variables, but PlayMacro is called without them, so even a
  // good reference can't be resolved. Play would pass them, hence the direct call.
  Player withoutVariables;
  const std::string reference = withoutVariables.variables.AddNumber(2);
  EXPECT_THROW(withoutVariables.music.PlayMacro("O=" + reference + "A"), RunTimeError);
}

}  // namespace
}  // namespace hm
