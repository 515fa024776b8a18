// SPDX-License-Identifier: GPL-2.0-or-later
// Tunings read from their names and notes, and what the tuner makes of them.

#include <gtest/gtest.h>

#include <string>

#include "app/Tuning.hpp"

namespace hm {
namespace {

// Feeds tables of tuning texts to ParseTuning and checks what the resulting notes turn into: a
// play macro, a menu label and a verdict on whether the reference tone can sound them. String(n)
// counts from the last note written while strings[] counts from the first, so with six strings
// strings[i] is String(6 - i). Accepted text may still be refused by ReferenceToneFault, which
// returns a reason or an empty string. Rejected text leaves ParseTuning as a TuningError.
TEST(Tuning, PresetsAndNotes) {
  struct Case {
    const char* text;
    const char* lowest;   // string 6's open note
    const char* highest;  // string 1's
    const char* highestMacro;
    const char* highestLabel;
  };
  // The macro's octave is one below the written one, so E4 gives o3 and B7 gives o6, and a flat is
  // played as the sharp below it: Eb4 gives d#. The octave follows the sounding note: B#3 sounds
  // as C4, hence o3 and c, and Cb5 as B4, hence o3 and b.
  const Case cases[] = {
      {"standard", "E2", "E4", "o3l1e....", "1. 1st String (high E)"},
      {"drop-d", "D2", "E4", "o3l1e....", "1. 1st String (high E)"},
      {"half-down", "Eb2", "Eb4", "o3l1d#....", "1. 1st String (high Eb)"},
      {"open-c", "C2", "E4", "o3l1e....", "1. 1st String (high E)"},
      {"dadgad", "D2", "D4", "o3l1d....", "1. 1st String (high D)"},
      {"C1 G2 C3 G3 C4 B7", "C1", "B7", "o6l1b....", "1. 1st String (high B)"},
      {"Open-G", "D2", "D4", "o3l1d....", "1. 1st String (high D)"},
      // Written as the tuning writes them, played as their enharmonic notes.
      {"E#2 A2 D3 G3 B3 B#3", "E#2", "B#3", "o3l1c....", "1. 1st String (high B#)"},
      {"Fb2 A2 D3 G3 B3 Cb5", "Fb2", "Cb5", "o3l1b....", "1. 1st String (high Cb)"},
      {"  e2 a2  d3 g3 b3 e4 ", "E2", "E4", "o3l1e....", "1. 1st String (high E)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Tuning tuning = ParseTuning(c.text);
    EXPECT_EQ(tuning.String(6).Name(), c.lowest);
    EXPECT_EQ(tuning.String(1).Name(), c.highest);
    EXPECT_EQ(StringNoteMacro(tuning.String(1)), c.highestMacro);
    EXPECT_EQ(StringMenuLabel(1, tuning.String(1)), c.highestLabel);
    EXPECT_EQ(ReferenceToneFault(tuning), "");
  }
}

TEST(Tuning, StandardTuningSoundsTheOriginalStrings) {
  const Tuning tuning = ParseTuning("standard");
  const char* macros[6] = {"o1l1e....", "o1l1a....", "o2l1d....", "o2l1g....", "o2l1b....", "o3l1e...."};
  const char* labels[6] = {"6. 6th String (low E)", "5. 5th String (A)", "4. 4th String (D)",
                           "3. 3rd String (G)",     "2. 2nd String (B)", "1. 1st String (high E)"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(StringNoteMacro(tuning.strings[static_cast<std::size_t>(i)]), macros[i]);
    EXPECT_EQ(StringMenuLabel(6 - i, tuning.strings[static_cast<std::size_t>(i)]), labels[i]);
  }
  // Index 3 is string 6 - 3 = 3, whose label has neither "high" nor "low".
  EXPECT_EQ(StringMenuLabel(3, ParseTuning("open-d").strings[3]), "3. 3rd String (F#)");
}

TEST(Tuning, OtherInstrumentsAreTheListenersOnly) {
  struct Case {
    const char* text;
    int count;
    const char* string1;  // the last note written
    const char* highestNumbered;
    const char* referenceFault;  // empty: the tuning screen sounds it
  };
  // Numbering follows the written order, not pitch: the banjo's string 5 is G4, above its string
  // 1, D4. In the last two rows both ends lie outside C1 to B7, and the fault names the low one.
  const Case cases[] = {
      {"bass-4", 4, "G2", "E1", "has 4 strings; the tuning screen sounds six"},
      {"bass-6", 6, "C3", "B0", "has B0; the tuning screen sounds strings from C1 to B7"},
      {"eight-string", 8, "E4", "F#1", "has 8 strings; the tuning screen sounds six"},
      {"banjo-open-g", 5, "D4", "G4", "has 5 strings; the tuning screen sounds six"},
      {"twelve-string", 6, "E4", "E2", ""},
      {"Ukulele-Low-G", 4, "A4", "G3", "has 4 strings; the tuning screen sounds six"},
      {"B0 E1 A1 D2 G2 C8", 6, "C8", "B0", "has B0; the tuning screen sounds strings from C1 to B7"},
      {"Cb1 E2 A2 D3 G3 B#7", 6, "B#7", "Cb1", "has Cb1; the tuning screen sounds strings from C1 to B7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Tuning tuning = ParseTuning(c.text);
    ASSERT_EQ(tuning.Count(), c.count);
    EXPECT_EQ(tuning.String(1).Name(), c.string1);
    EXPECT_EQ(tuning.String(c.count).Name(), c.highestNumbered);
    EXPECT_EQ(ReferenceToneFault(tuning), c.referenceFault);
  }
}

TEST(Tuning, FaultsNameTheNote) {
  struct Case {
    const char* text;
    const char* named;
  };
  // The limits are on the sounding pitch: Cb1, which sounds as B0, is accepted above, while A#0, a
  // semitone lower, is not. A single unknown word such as drop-e counts as one note.
  const Case cases[] = {
      {"D2 A2 D3 G3 B3 H4", "\"H4\""},         {"D2 A2 D3", "it has 3 notes"},
      {"B0 E1 A1 D2 G2 B2 E3 A3 D4", "it has 9 notes"}, {"A#0 A2 D3 G3 B3 E4", "\"A#0\""},
      {"C#8 A2 D3 G3 B3 E4", "\"C#8\""},       {"Cb0 A2 D3 G3 B3 E4", "\"Cb0\""},
      {"D A2 D3 G3 B3 E4", "\"D\""},           {"D2 A2 D3 G3 B3 E44", "\"E44\""},
      {"Dx2 A2 D3 G3 B3 E4", "\"Dx2\""},       {"drop-e", "it has 1 note; a tuning is one of standard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseTuning(c.text);
      // Reached only when ParseTuning returns; the failure is recorded and the loop goes on to the
      // next row.
      ADD_FAILURE() << "accepted";
    } catch (const TuningError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace hm
