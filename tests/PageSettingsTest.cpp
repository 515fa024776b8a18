#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/browser/PageSettings.hpp"

namespace hm {
namespace {

TEST(PageSettings, KnownSettingsApplyAndOthersAreWarnedAbout) {
  struct Case {
    const char* name;
    const char* pairs;
    int volume;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"none", "", 25, {}},
      {"volume", "volume=40", 40, {}},
      {"the lowest and highest volume", "volume=0\nvolume=100", 100, {}},
      {"a volume out of range", "volume=101", 25,
       {"setting \"volume\" wants a whole number 0-100, not \"101\"; ignored"}},
      {"a volume that is no number", "volume=loud", 25,
       {"setting \"volume\" wants a whole number 0-100, not \"loud\"; ignored"}},
      {"an unknown setting beside a known one", "tuning=drop-d\nvolume=10", 10,
       {"setting \"tuning\" is not one of this program's; ignored"}},
      {"a bare name", "hold", 25, {"setting \"hold\" is not one of this program's; ignored"}},
      {"empty lines", "\n\nvolume=5\n", 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedPageSettings parsed = ParsePageSettings(c.pairs);
    EXPECT_EQ(parsed.settings.volume, c.volume);
    EXPECT_EQ(parsed.warnings, c.warnings);
  }
}

}  // namespace
}  // namespace hm
