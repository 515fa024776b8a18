// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "choices/Applications.hpp"
#include "hosts/browser/PageSettings.hpp"

namespace hm {
namespace {

// Feeds ParsePageSettings text of key=value lines and checks what comes out: the choices, the
// volume, the macros to play and the warnings. In the cases here a refused value leaves its
// setting as it was, and the other lines still apply. The later tests carry the parsed settings
// on, into the tuning used by the tuning screen and by the listener, and into the pitch table.
TEST(PageSettings, TheSettingsFilesKeysApplyAndOthersAreWarnedAbout) {
  struct Case {
    const char* name;
    const char* pairs;
    // Empty means no pitch was chosen, which is kept apart from an explicit "original".
    std::optional<std::string> pitch;
    std::optional<double> a4;
    std::string tuning;
    bool hold;
    int volume;
    std::vector<std::string> warnings;
    // The default lets the cases without macros leave this last member out.
    std::vector<std::string> playMacros = {};
  };
  // Where a key is repeated the last value counts: "a4=390\na4=500" gives 500, and
  // "hold=true\nhold=false" gives false. The key play is different, since its values add up in
  // order.
  const Case cases[] = {
      {"none", "", {}, {}, "standard", false, 25, {}},
      {"all of them", "pitch=equal\na4=442\ntuning=drop-d\nhold=1\nvolume=40", "equal", 442, "drop-d", true, 40, {}},
      {"a bare hold", "hold", {}, {}, "standard", true, 25, {}},
      {"hold written out", "hold=true\nhold=false", {}, {}, "standard", false, 25, {}},
      {"six notes", "tuning=D2 A2 D3 G3 B3 E4", {}, {}, "D2 A2 D3 G3 B3 E4", false, 25, {}},
      {"the ends of the ranges", "a4=390\na4=500\nvolume=0", {}, 500, "standard", false, 0, {}},
      {"a pitch that is none", "pitch=just", {}, {}, "standard", false, 25,
       {"the address: pitch: \"just\" is not original or equal"}},
      {"an A4 out of range", "a4=501", {}, {}, "standard", false, 25,
       {"the address: a4: \"501\" is outside 390 to 500 Hz"}},
      {"an A4 that is no number", "a4=high", {}, {}, "standard", false, 25,
       {"the address: a4: \"high\" is not a decimal number of Hz"}},
      {"an unknown setting beside a known one", "colour=green\nvolume=10", {}, {}, "standard", false, 10,
       {"the address: unknown setting \"colour\" (known: pitch, a4, tuning, hold, volume, mode, display, "
        "fullscreen, scaling, window-size, play)"}},
      {"names in any case", "pitch=Equal\ntuning=Drop-D\nhold=YES", "equal", {}, "drop-d", true, 25, {}},
      {"a tuning only the listener takes (the tuning screen's notice apart)", "tuning=bass-4", {}, {}, "bass-4", false,
       25, {}},
      {"original and an A4", "pitch=original\na4=442", "original", {}, "standard", false, 25,
       {"the address: a4 is the concert pitch of equal temperament; it cannot go with pitch original"}},
      {"empty lines", "\n\nvolume=5\n", {}, {}, "standard", false, 5, {}},
      {"macros to play, in order", "play=T160 C D\nplay=O4 E", {}, {}, "standard", false, 25, {}, {"T160 C D", "O4 E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedPageSettings parsed = ParsePageSettings(c.pairs);
    const Choices& choices = parsed.settings.choices;
    // The enum is turned into its word so that it can be compared with the table; an unset choice
    // stays unset and does not pass as "original".
    EXPECT_EQ(choices.pitch ? std::optional<std::string>(*choices.pitch == PitchChoice::Equal ? "equal" : "original")
                            : std::nullopt,
              c.pitch);
    EXPECT_EQ(choices.a4, c.a4);
    // An unset tuning or hold is compared by the value it falls back to, so the table states the
    // effective setting.
    EXPECT_EQ(choices.tuning.value_or("standard"), c.tuning);
    EXPECT_EQ(choices.hold.value_or(false), c.hold);
    EXPECT_EQ(parsed.settings.volume, c.volume);
    // The whole list is compared, so an extra warning, a lacking one or another order fails.
    EXPECT_EQ(parsed.warnings, c.warnings);
    EXPECT_EQ(parsed.settings.playMacros, c.playMacros);
  }
}

TEST(PageSettings, ATuningOnlyTheListenerTakesGivesTheTuningScreenStandardTuning) {
  const ParsedPageSettings parsed = ParsePageSettings("tuning=bass-4");
  EXPECT_EQ(ChosenTunerSettings(parsed.settings).tuning.name, "standard");
  // The same settings still give the listener the four strings of bass-4; the fallback to standard
  // concerns the tuning screen alone.
  EXPECT_EQ(ChosenTuning(parsed.settings.choices).Count(), 4);
  EXPECT_NE(parsed.tunerNotice.find("standard tuning instead"), std::string::npos) << parsed.tunerNotice;
  // A tuning that both sides take must leave the notice empty.
  EXPECT_EQ(ParsePageSettings("tuning=drop-d").tunerNotice, "");
}

TEST(PageSettings, AnA4AloneChoosesEqualTemperamentAsTheCommandLineDoes) {
  struct Case {
    const char* name;
    const char* pairs;
    bool equal;
  };
  const Case cases[] = {
      {"nothing", "", false},
      {"equal", "pitch=equal", true},
      {"an A4 alone", "a4=442", true},
      {"original refuses an A4 after it", "pitch=original\na4=442", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the last case the A4 is refused because the pitch is original, so no A4 is left that
    // could choose equal temperament.
    EXPECT_EQ(ChosenPitchTable(ParsePageSettings(c.pairs).settings).IsEqualTempered(), c.equal);
  }
}

}  // namespace
}  // namespace hm
