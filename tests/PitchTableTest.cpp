// SPDX-License-Identifier: GPL-2.0-or-later
// The pitch tables' divisors, pinned by value: the system's own table as it
// is shifted per octave, and the equal-tempered one rounded to the nearest
// 65536th of a clock period (each case below rounds up: truncating would be
// one unit short).
#include "sound/PitchTable.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

TEST(PitchTable, EqualTemperedDivisorsAreRoundedToTheNearest) {
  struct Case {
    double a4;
    int octave, semitone;
    std::uint16_t whole, fraction;
  };
  const Case cases[] = {
      {440, 0, 0, 18242, 36682},   // 1,193,180 x 65536 / 65.406 Hz = 1195544393.99
      {440, 3, 4, 1809, 58403},    // E5: ...026.79
      {440, 4, 1, 1076, 10992},    // C#6: ...727.70
      {440, 5, 10, 319, 62035},    // A#7: ...018.90
      {442, 2, 0, 4540, 233},      // C3 at 442 Hz: ...672.71
      {442, 6, 11, 150, 20411},    // the highest note: ...810.80
      {432, 6, 11, 153, 51831},    // ...838.83
      {440, 2, 9, 2711, 50641},    // A4 itself: ...737.45, the one here that rounds down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a4 << " Hz, octave " << c.octave << ", semitone " << c.semitone);
    const ToneDivisor divisor = PitchTable::Equal(c.a4).Divisor(c.octave, c.semitone);
    EXPECT_EQ(divisor.whole, c.whole);
    EXPECT_EQ(divisor.fraction, c.fraction);
  }
}

TEST(PitchTable, TheSystemsTableShiftsRightByTheOctave) {
  const PitchTable table = PitchTable::Original();
  EXPECT_EQ(table.Divisor(0, 0), ToneDivisor{18078});
  EXPECT_EQ(table.Divisor(2, 9), ToneDivisor{2711});  // 10847 >> 2, truncated
  EXPECT_EQ(table.Divisor(6, 11), ToneDivisor{150});  // 9642 >> 6
  EXPECT_EQ(table.Divisor(3, 1), ToneDivisor{2127});  // 17016 >> 3
}

}  // namespace
}  // namespace hm
