// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "choices/Choices.hpp"
#include "hosts/browser/PageChoices.hpp"
#include "hosts/browser/PageSettings.hpp"

namespace hm {
namespace {

// The page keeps, carries and checks exactly the choices its address takes:
// a choice it lists must be one the address reads, and one it leaves out one
// the address refuses as unknown.
TEST(PageChoices, ThePageListsEveryChoiceItsAddressTakesAndNoOther) {
  const auto keys = PageChoiceKeys();
  for (const ChoiceEntry& entry : ChoiceTable()) {
    SCOPED_TRACE(std::string(entry.key));
    const ParsedPageSettings parsed = ParsePageSettings(std::string(entry.key) + "=" + entry.tunerDefault);
    const bool listed = std::find(keys.begin(), keys.end(), entry.key) != keys.end();
    const bool unknown = !parsed.warnings.empty() && parsed.warnings.front().starts_with("the address: unknown setting");
    EXPECT_NE(listed, unknown) << (parsed.warnings.empty() ? "" : parsed.warnings.front());
    if (listed) {
      EXPECT_EQ(parsed.warnings, std::vector<std::string>{});
    }
  }
}

// The presets between the first two and the ranges are the tuning table's.
TEST(PageChoices, TheJsonThePageReads) {
  const std::string json = PageChoicesJson();
  EXPECT_TRUE(json.starts_with("{\"names\":[\"pitch\",\"a4\",\"tuning\",\"hold\",\"volume\"],"
                               "\"tunings\":[\"standard\",\"drop-d\",\""))
      << json;
  EXPECT_TRUE(json.ends_with("\"],\"a4\":{\"min\":390,\"max\":500,\"standard\":440},"
                             "\"volume\":{\"min\":0,\"max\":100,\"default\":25},\"tuning\":\"standard\",\"hold\":false}"))
      << json;
}

}  // namespace
}  // namespace hm
