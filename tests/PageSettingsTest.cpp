// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/browser/PageSettings.hpp"

namespace hm {
namespace {

TEST(PageSettings, TheSettingsFilesKeysApplyAndOthersAreWarnedAbout) {
  struct Case {
    const char* name;
    const char* pairs;
    std::optional<std::string> pitch;
    std::optional<double> a4;
    std::string tuning;
    bool hold;
    int volume;
    std::vector<std::string> warnings;
    std::vector<std::string> playMacros = {};
  };
  const Case cases[] = {
      {"none", "", {}, {}, "standard", false, 25, {}},
      {"all of them", "pitch=equal\na4=442\ntuning=drop-d\nhold=1\nvolume=40", "equal", 442, "drop-d", true, 40, {}},
      {"a bare hold", "hold", {}, {}, "standard", true, 25, {}},
      {"hold written out", "hold=true\nhold=false", {}, {}, "standard", false, 25, {}},
      {"six notes", "tuning=D2 A2 D3 G3 B3 E4", {}, {}, "D2 A2 D3 G3 B3 E4", false, 25, {}},
      {"the ends of the ranges", "a4=390\na4=500\nvolume=0", {}, 500, "standard", false, 0, {}},
      {"a pitch that is none", "pitch=just", {}, {}, "standard", false, 25,
       {"setting \"pitch\": \"just\" is not original or equal; ignored"}},
      {"an A4 out of range", "a4=501", {}, {}, "standard", false, 25,
       {"setting \"a4\": A4 must be from 390 to 500 Hz; ignored"}},
      {"an A4 that is no number", "a4=high", {}, {}, "standard", false, 25,
       {"setting \"a4\": \"high\" is not a number of Hz; ignored"}},
      {"a hold that is no yes or no", "hold=maybe", {}, {}, "standard", false, 25,
       {"setting \"hold\": \"maybe\" is not true or false; ignored"}},
      {"a volume out of range", "volume=101", {}, {}, "standard", false, 25,
       {"setting \"volume\": \"101\" is not a whole number from 0 to 100; ignored"}},
      {"an unknown setting beside a known one", "colour=green\nvolume=10", {}, {}, "standard", false, 10,
       {"setting \"colour\" is not one of this program's; ignored"}},
      {"empty lines", "\n\nvolume=5\n", {}, {}, "standard", false, 5, {}},
      {"macros to play, in order", "play=T160 C D\nplay=O4 E", {}, {}, "standard", false, 25, {}, {"T160 C D", "O4 E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedPageSettings parsed = ParsePageSettings(c.pairs);
    EXPECT_EQ(parsed.settings.pitch, c.pitch);
    EXPECT_EQ(parsed.settings.a4, c.a4);
    EXPECT_EQ(parsed.settings.tuning, c.tuning);
    EXPECT_EQ(parsed.settings.hold, c.hold);
    EXPECT_EQ(parsed.settings.volume, c.volume);
    EXPECT_EQ(parsed.warnings, c.warnings);
    EXPECT_EQ(parsed.settings.playMacros, c.playMacros);
  }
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
      {"original beats an A4", "pitch=original\na4=442", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChosenPitchTable(ParsePageSettings(c.pairs).settings).IsEqualTempered(), c.equal);
  }
}

}  // namespace
}  // namespace hm
