// SPDX-License-Identifier: GPL-2.0-or-later
// Rounding halves to even, in the three real types the system rounds.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "common/Extended.hpp"
#include "common/Rounding.hpp"

namespace hm {
namespace {

// Each case pairs a value with its expected rounding, and ExpectRounding puts a whole list of them
// through RoundHalfEven for one real type.
template <typename Real>
struct Case {
  Real value;
  Real expected;
};

template <typename Real>
void ExpectRounding(const std::vector<Case<Real>>& cases) {
  for (const Case<Real>& c : cases) {
    const Real rounded = RoundHalfEven(c.value);
    SCOPED_TRACE(testing::Message() << "round(" << static_cast<long double>(c.value) << ")");
    EXPECT_EQ(rounded, c.expected);
    // 0 and -0 compare equal, so the sign is checked apart: -0.3 must give plus zero, while -0.0
    // keeps its sign.
    EXPECT_EQ(std::signbit(rounded), std::signbit(c.expected));
  }
}

TEST(RoundHalfEven, Extended) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  ExpectRounding<Extended>({
      {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4}, {0.5L, 0}, {1.5L, 2},
      {2.4L, 2}, {2.6L, 3}, {-2.6L, -3}, {-0.3L, 0}, {-0.7L, -1}, {-0.0L, -0.0L},
      {2.5L + 0x1p-62L, 3}, {1.5L - 0x1p-63L, 1},              // finer than a double
      {0x1p62L + 0.5L, 0x1p62L}, {0x1p63L - 0.5L, 0x1p63L},     // the top of the integer route
      {0x1p63L, 0x1p63L}, {-0x1p64L, -0x1p64L}, {1e30L, 1e30L}, // already whole
      {infinity, infinity}, {-infinity, -infinity},
  });
  // Not a number equals nothing, itself included, so it cannot go in the list.
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<Extended>::quiet_NaN())));
}

TEST(RoundHalfEven, DoubleAndFloat) {
  // 0.49999999999999994 is the double just below 0.5: adding 0.5 and cutting off would give 1.
  // 4503599627370495.5 is 2^52 - 0.5, the largest double with a fraction.
  ExpectRounding<double>({{2.5, 2}, {-3.5, -4}, {4503599627370495.5, 4503599627370496.0}, {0.49999999999999994, 0}});
  ExpectRounding<float>({{2.5f, 2}, {-205.5f, -206}, {-205.49998f, -205}, {8388607.5f, 8388608}, {0.49999997f, 0}});
}

}  // namespace
}  // namespace hm
