/*
 * Checks the exact RGB that two numbered colours map to.
 */
#include <gtest/gtest.h>
#include "platform/Screen.hpp"
TEST(ShownColour, TableLevels) {
  EXPECT_EQ(hm::ShownColour(20), (hm::Rgb{170, 85, 0}));
  EXPECT_EQ(hm::ShownColour(57), (hm::Rgb{85, 85, 255}));
}
