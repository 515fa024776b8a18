// SPDX-License-Identifier: GPL-2.0-or-later
// The software extended real against the processor's own (x87 long double): the
// same bits for every operation, on edge values and on many random ones chosen
// to reach subnormals, overflow, cancellation and exact ties.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/Extended.hpp"
#include "common/SoftExtended.hpp"

namespace hm {
namespace {

// A 64-bit significand marks the x87 format; a long double that is a plain double has 53 digits
// and a quad has 113. Where this is false, the tests that need the processor's answers skip
// themselves.
constexpr bool kHaveX87 = std::numeric_limits<long double>::digits == 64;

// The three fields of an x87 long double as it lies in memory (little-endian:
// mantissa, then sign and exponent).
SoftExtended FromHardware(long double value) {
  // A long double takes 12 or 16 bytes in memory but only the first ten hold the value. The rest
  // is padding with no defined content, so nothing below reads past bytes[9].
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t mantissa = 0;
  std::memcpy(&mantissa, bytes, 8);
  // Sign and exponent share these two bytes: -1 has 0xFF and 0xBF here, so top is 0xBFFF, which
  // splits into a set sign and the exponent 0x3FFF, that is 16383.
  const std::uint16_t top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
  return SoftExtended::FromBits((top & 0x8000) != 0, static_cast<std::uint16_t>(top & 0x7FFF), mantissa);
}

// The inverse of FromHardware. Both move bits and never convert a value, so a fault in
// SoftExtended's own conversions cannot cancel itself out in a comparison.
long double ToHardware(const SoftExtended& value) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t mantissa = value.Mantissa();
  std::memcpy(bytes, &mantissa, 8);
  const std::uint16_t top = static_cast<std::uint16_t>(value.BiasedExponent() | (value.Negative() ? 0x8000 : 0));
  bytes[8] = static_cast<unsigned char>(top & 0xFF);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  long double result = 0;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

// Same bits; any NaN matches any NaN (payloads are not part of the contract).
bool Same(const SoftExtended& a, const SoftExtended& b) {
  // NaNs have to be settled first, since their fields may differ. The field comparison below is
  // stricter than ==: it tells +0 from -0, which == takes as equal.
  if (a.IsNan() || b.IsNan()) return a.IsNan() && b.IsNan();
  return a.Negative() == b.Negative() && a.BiasedExponent() == b.BiasedExponent() && a.Mantissa() == b.Mantissa();
}

std::string Show(const SoftExtended& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// Values worth checking on their own: zeros, the ends of the subnormal and normal
// ranges, infinities, a NaN, and numbers next to powers of two.
std::vector<SoftExtended> EdgeValues() {
  // The format stores its leading bit openly, so a normal mantissa includes it and a subnormal one
  // does not. A value is mantissa * 2^(exponent - 16383 - 63): exponent 16384 with top | (top >>
  // 2) is 1.25 * 2 = 2.5.
  const std::uint64_t top = SoftExtended::kIntegerBit;
  std::vector<SoftExtended> values;
  // Both signs are needed because floor and ceil treat them differently and because -0 must keep
  // its sign.
  for (bool negative : {false, true}) {
    const auto make = [&](std::uint16_t exponent, std::uint64_t mantissa) {
      values.push_back(SoftExtended::FromBits(negative, exponent, mantissa));
    };
    make(0, 0);                        // zero
    make(0, 1);                        // the smallest subnormal
    make(0, 3);
    make(0, top - 1);                  // the largest subnormal
    make(0, top >> 1);
    make(1, top);                      // the smallest normal
    make(1, top | 1);
    make(0x7FFE, ~std::uint64_t{0});   // the largest finite
    make(0x7FFE, top);
    make(0x7FFF, top);                 // infinity
    make(16383, top);                  // 1
    make(16383, top | 1);              // 1 + one place
    make(16382, ~std::uint64_t{0});    // 1 - half a place
    make(16382, top);                  // 0.5
    make(16383 + 63, ~std::uint64_t{0}); // 2^64 - 1
    make(16383 + 63, top);             // 2^63
    // At this exponent the lowest mantissa bit is worth 2^(52 - 63) = 2^-11, so 0x400, which is
    // 2^10 of them, adds 0.5. The even neighbour is 2^52.
    make(16383 + 52, top | 0x400);     // 2^52 + 0.5 (a tie of nearbyint)
    make(16383 + 1, top | (top >> 2)); // 2.5
    make(16383 + 1023, ~std::uint64_t{0} << 10);  // the largest double
    make(16383 - 1022, top);           // the smallest normal double
    make(16383 - 1074, top);           // the smallest subnormal double
    make(16383 - 1075, top);           // half of it: a tie
    // One place above that tie: narrowing to double must go up to 2^-1074, whereas the tie itself
    // goes to the even neighbour, zero.
    make(16383 - 1075, top | 1);
    make(16383 + 127, ~std::uint64_t{0} << 39);  // just under the single overflow bound
    make(16383 + 127, (~std::uint64_t{0} << 40) | (std::uint64_t{1} << 39));  // 2^128 - 2^103, the bound
    make(16383 - 150, top);            // half the smallest subnormal single
  }
  // One NaN is enough, as Same compares neither the sign nor the payload of a NaN. It stands
  // outside the loop over signs for that reason.
  values.push_back(SoftExtended::FromBits(false, 0x7FFF, 0xC000000000000000ULL));  // NaN
  return values;
}

// Random extended reals of several kinds; each kind aims at a class of faults.
class ValueSource {
 public:
  // The standard fixes the engine's sequence, so a constant seed lets a failing operand turn up
  // again on the next run.
  explicit ValueSource(std::uint32_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }

  // Any finite value: random exponent and mantissa (subnormals at exponent 0).
  SoftExtended Any() {
    // Below stops at 0x7FFE, so the exponent of infinities and NaNs is not drawn; those come from
    // EdgeValues.
    const auto exponent = static_cast<std::uint16_t>(Below(0x7FFF));
    return Make(exponent, Mantissa(exponent));
  }
  // Exponent near to this one (for cancellation and for distant alignment).
  SoftExtended Near(const SoftExtended& other, int spread) {
    // The draw is 0 to 2 * spread, then moved down by spread: with a spread of 2 and an exponent
    // of 16383 the result lies in 16381 to 16385. The clamp keeps it finite at the top and not
    // negative at the bottom. The sign is drawn afresh in Make, so sums and differences both get
    // to cancel.
    const int exponent = std::clamp<int>(other.BiasedExponent() + static_cast<int>(Below(2 * spread + 1)) - spread, 0, 0x7FFE);
    return Make(static_cast<std::uint16_t>(exponent), Mantissa(static_cast<std::uint16_t>(exponent)));
  }
  // Few mantissa bits: sums, products and quotients of these land on exact ties.
  SoftExtended Sparse(int lowExponent, int highExponent) {
    // Both ends are included, hence the + 1. The low end must not be negative or above the high
    // end, because the sum is unsigned.
    const auto exponent = static_cast<std::uint16_t>(lowExponent + Below(static_cast<std::uint64_t>(highExponent - lowExponent + 1)));
    std::uint64_t mantissa = exponent == 0 ? 0 : SoftExtended::kIntegerBit;
    const int bits = 1 + static_cast<int>(Below(3));
    // Sets one to three bits, fewer if a position repeats. At exponent 0 the highest position is
    // 62, which keeps the integer bit clear as a subnormal requires.
    for (int i = 0; i < bits; ++i) mantissa |= std::uint64_t{1} << Below(exponent == 0 ? 63 : 64);
    // A quarter of the normal values become all ones, where rounding up carries through the whole
    // mantissa into the exponent. Subnormals are left as they are.
    if (Below(4) == 0) mantissa |= exponent == 0 ? 0 : ~std::uint64_t{0};  // or all ones
    return Make(exponent, mantissa);
  }
  // An exponent in [low, high].
  SoftExtended Range(int low, int high) {
    const auto exponent = static_cast<std::uint16_t>(low + Below(static_cast<std::uint64_t>(high - low + 1)));
    return Make(exponent, Mantissa(exponent));
  }

 private:
  // n must not be 0. The slight bias of the remainder does not matter for ranges this small.
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }
  std::uint64_t Mantissa(std::uint16_t exponent) {
    // The shift of 0 to 63 leaves between 64 and 1 random bits at the low end. After a shift of
    // 60, for example, a normal value is a power of two plus at most 15 places.
    const std::uint64_t bits = random_() >> Below(64);  // short and long mantissas alike
    // Keeps the rule of the format: integer bit set for a nonzero exponent, clear for exponent 0.
    // The processor treats a nonzero exponent without that bit as an invalid operand, so such
    // patterns would compare nothing useful.
    return exponent == 0 ? bits & ~SoftExtended::kIntegerBit : bits | SoftExtended::kIntegerBit;
  }
  // Adds a random sign; exponent and mantissa must already fit each other, as nothing here
  // corrects them.
  SoftExtended Make(std::uint16_t exponent, std::uint64_t mantissa) {
    return SoftExtended::FromBits(Below(2) == 1, exponent, mantissa);
  }

  std::mt19937_64 random_;
};

using Binary = std::function<SoftExtended(SoftExtended, SoftExtended)>;
using HardBinary = std::function<long double(long double, long double)>;

// One operation in both arithmetics, with the name that failure messages show.
struct BinaryCase {
  const char* name;
  Binary soft;
  HardBinary hard;
};

// Each row writes the same expression twice and only the operand type differs, so a new operation
// needs no more than a new row.
const BinaryCase kBinaryCases[] = {
    {"+", [](SoftExtended a, SoftExtended b) { return a + b; }, [](long double a, long double b) { return a + b; }},
    {"-", [](SoftExtended a, SoftExtended b) { return a - b; }, [](long double a, long double b) { return a - b; }},
    {"*", [](SoftExtended a, SoftExtended b) { return a * b; }, [](long double a, long double b) { return a * b; }},
    {"/", [](SoftExtended a, SoftExtended b) { return a / b; }, [](long double a, long double b) { return a / b; }},
};

// Pairs of operands: edge values against each other, then random pairs of each kind.
std::vector<std::pair<SoftExtended, SoftExtended>> OperandPairs() {
  // The 53 edge values give 2809 pairs and the loop adds 8 * 40000 more, 322809 in all. The edge
  // pairs must stay in front, since the comparison test keeps only the start of the list.
  std::vector<std::pair<SoftExtended, SoftExtended>> pairs;
  const auto edges = EdgeValues();
  for (const auto& a : edges)
    for (const auto& b : edges) pairs.emplace_back(a, b);
  ValueSource source(20240611);
  for (int i = 0; i < 40000; ++i) {
    const SoftExtended a = source.Any();
    pairs.emplace_back(a, source.Any());
    pairs.emplace_back(a, source.Near(a, 2));    // cancellation
    pairs.emplace_back(a, source.Near(a, 70));   // distant alignment, sticky bits
    pairs.emplace_back(source.Sparse(16300, 16460), source.Sparse(16300, 16460));  // ties
    // In a product the biased exponents add up, less 16383: 40 and 16300 give -43, which is below
    // the normal range, so the result has to be shifted right and rounded as a subnormal.
    pairs.emplace_back(source.Sparse(0, 90), source.Sparse(16300, 16460));         // subnormal results
    pairs.emplace_back(source.Range(0, 200), source.Range(0, 200));                // underflow
    pairs.emplace_back(source.Range(16250, 16500), source.Range(0, 300));          // near the subnormal edge
    // By the same sum, 32700 and 16800 give 33117, above the largest finite exponent 32766, so the
    // product must become infinity. Smaller picks stay finite, which tests both sides of the
    // limit.
    pairs.emplace_back(source.Range(32600, 32766), source.Range(16000, 16800));    // overflow
  }
  return pairs;
}

// The operands reach the processor bit for bit, so any difference comes from the operation itself.
TEST(SoftExtendedTest, ArithmeticMatchesTheProcessor) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  const auto pairs = OperandPairs();
  for (const BinaryCase& operation : kBinaryCases) {
    int failures = 0;
    for (const auto& [a, b] : pairs) {
      const SoftExtended expected = FromHardware(operation.hard(ToHardware(a), ToHardware(b)));
      const SoftExtended got = operation.soft(a, b);
      // The count rises only on a mismatch, because && stops before it otherwise. Every mismatch
      // is counted but just the first five are printed, which keeps a broken operation from
      // flooding the log; the total is reported after the loop.
      if (!Same(got, expected) && ++failures <= 5)
        ADD_FAILURE() << Show(a) << ' ' << operation.name << ' ' << Show(b) << " gave " << Show(got) << ", the processor "
                      << Show(expected);
    }
    EXPECT_EQ(failures, 0) << "operation " << operation.name;
  }
}

TEST(SoftExtendedTest, ComparisonsMatchTheProcessor) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  auto pairs = OperandPairs();
  // What remains is all 2809 edge pairs and more than 7000 rounds of the random loop, so every
  // kind of pair is still present.
  pairs.resize(std::min<std::size_t>(pairs.size(), 60000));
  for (const auto& [a, b] : pairs) {
    const long double x = ToHardware(a);
    const long double y = ToHardware(b);
    // Random pairs are hardly ever equal, so each first operand is also compared with itself. For
    // a NaN that same comparison must say unequal.
    for (const auto& [p, q, hp, hq] : {std::tuple{a, b, x, y}, std::tuple{a, a, x, x}}) {
      ASSERT_EQ(p == q, hp == hq) << Show(p) << " == " << Show(q);
      ASSERT_EQ(p != q, hp != hq) << Show(p) << " != " << Show(q);
      ASSERT_EQ(p < q, hp < hq) << Show(p) << " < " << Show(q);
      ASSERT_EQ(p <= q, hp <= hq) << Show(p) << " <= " << Show(q);
      ASSERT_EQ(p > q, hp > hq) << Show(p) << " > " << Show(q);
      ASSERT_EQ(p >= q, hp >= hq) << Show(p) << " >= " << Show(q);
      ASSERT_EQ(std::isless(p, q), std::isless(hp, hq)) << Show(p) << " isless " << Show(q);
    }
  }
}

// Single values: every edge value and random values of every kind.
std::vector<SoftExtended> SingleValues() {
  // Holds 53 edge values and 8 * 30000 random ones. Several tests share this list, so a kind of
  // value added here reaches narrowing, classification, quads and integer conversion alike.
  std::vector<SoftExtended> values = EdgeValues();
  ValueSource source(77);
  for (int i = 0; i < 30000; ++i) {
    values.push_back(source.Any());
    // Runs from 0.25 to beyond 2^70. From 2^63 upwards the mantissa has no fraction bits left, so
    // the rounding functions must return such values unchanged.
    values.push_back(source.Range(16383 - 2, 16383 + 70));     // around the whole numbers
    values.push_back(source.Sparse(16383 - 2, 16383 + 66));    // halves: ties of nearbyint
    // Doubles turn subnormal below 2^-1022 and end at 2^-1074; this range lies across both
    // borders, so some values narrow to zero.
    values.push_back(source.Range(16383 - 1090, 16383 - 1000)); // double subnormals
    // The same for singles, whose borders are 2^-126 and 2^-149.
    values.push_back(source.Range(16383 - 160, 16383 - 120));   // single subnormals
    values.push_back(source.Range(16383 + 1000, 16383 + 1030)); // double overflow
    values.push_back(source.Sparse(16383 - 1080, 16383 - 1010)); // double ties
    values.push_back(source.Sparse(16383 - 155, 16383 + 130));   // single ties
  }
  return values;
}

using Unary = std::function<SoftExtended(SoftExtended)>;
using HardUnary = std::function<long double(long double)>;

// Both sides return an extended real even where the function yields a double, a float or an int,
// so that Same can judge every row.
struct UnaryCase {
  const char* name;
  Unary soft;
  HardUnary hard;
};

// Widening a narrowed value back is exact, so those rows show the narrowing alone. The ldexp steps
// are chosen for the ends of the range: 1 scaled by -16500 falls below the smallest subnormal,
// 2^-16445, and gives zero, while 2^70 lands at 2^-16430 and stays a subnormal. nearbyint and the
// narrowings rely on the default rounding mode, to nearest with ties to even.
const UnaryCase kUnaryCases[] = {
    {"floor", [](SoftExtended x) { return std::floor(x); }, [](long double x) { return std::floor(x); }},
    {"ceil", [](SoftExtended x) { return std::ceil(x); }, [](long double x) { return std::ceil(x); }},
    {"trunc", [](SoftExtended x) { return std::trunc(x); }, [](long double x) { return std::trunc(x); }},
    {"nearbyint", [](SoftExtended x) { return std::nearbyint(x); }, [](long double x) { return std::nearbyint(x); }},
    {"fabs", [](SoftExtended x) { return std::fabs(x); }, [](long double x) { return std::fabs(x); }},
    {"negation", [](SoftExtended x) { return -x; }, [](long double x) { return -x; }},
    {"to double and back", [](SoftExtended x) { return SoftExtended(static_cast<double>(x)); },
     [](long double x) { return static_cast<long double>(static_cast<double>(x)); }},
    {"to float and back", [](SoftExtended x) { return SoftExtended(static_cast<float>(x)); },
     [](long double x) { return static_cast<long double>(static_cast<float>(x)); }},
    {"copysign -1", [](SoftExtended x) { return std::copysign(x, SoftExtended(-1.0)); },
     [](long double x) { return std::copysign(x, -1.0L); }},
    {"ldexp 1", [](SoftExtended x) { return std::ldexp(x, 1); }, [](long double x) { return std::ldexp(x, 1); }},
    {"ldexp -70", [](SoftExtended x) { return std::ldexp(x, -70); }, [](long double x) { return std::ldexp(x, -70); }},
    {"ldexp 16000", [](SoftExtended x) { return std::ldexp(x, 16000); },
     [](long double x) { return std::ldexp(x, 16000); }},
    {"ldexp -16500", [](SoftExtended x) { return std::ldexp(x, -16500); },
     [](long double x) { return std::ldexp(x, -16500); }},
    {"frexp fraction",
     [](SoftExtended x) {
       // frexp has two results, so it takes two rows: for 8 this one checks the fraction 0.5 and
       // the next one the power 4.
       int power = 0;
       return std::frexp(x, &power);
     },
     [](long double x) {
       int power = 0;
       return std::frexp(x, &power);
     }},
    {"frexp power",
     [](SoftExtended x) {
       int power = 0;
       std::frexp(x, &power);
       return SoftExtended(power);
     },
     [](long double x) {
       int power = 0;
       std::frexp(x, &power);
       // The standard leaves the power unspecified for infinities and NaNs, so the expected value
       // is set to 0 here. The software version must therefore store 0 or leave the variable alone
       // in those cases.
       return static_cast<long double>(x == 0 || !std::isfinite(x) ? 0 : power);
     }},
};

TEST(SoftExtendedTest, FunctionsAndNarrowingMatchTheProcessor) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  const auto values = SingleValues();
  for (const UnaryCase& function : kUnaryCases) {
    int failures = 0;
    for (const SoftExtended& x : values) {
      const SoftExtended expected = FromHardware(function.hard(ToHardware(x)));
      const SoftExtended got = function.soft(x);
      if (!Same(got, expected) && ++failures <= 5)
        ADD_FAILURE() << function.name << '(' << Show(x) << ") gave " << Show(got) << ", the processor " << Show(expected);
    }
    EXPECT_EQ(failures, 0) << function.name;
  }
}

TEST(SoftExtendedTest, ClassificationMatchesTheProcessor) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  for (const SoftExtended& x : SingleValues()) {
    const long double h = ToHardware(x);
    ASSERT_EQ(std::isfinite(x), std::isfinite(h)) << Show(x);
    ASSERT_EQ(std::isnan(x), std::isnan(h)) << Show(x);
    ASSERT_EQ(std::isinf(x), std::isinf(h)) << Show(x);
    ASSERT_EQ(std::signbit(x), std::signbit(h)) << Show(x);
    // Zero of either sign is false; everything else, NaN included, is true.
    ASSERT_EQ(static_cast<bool>(x), static_cast<bool>(h)) << Show(x);
  }
}

TEST(SoftExtendedTest, ConversionsFromOtherTypesAreExact) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  std::mt19937_64 random(5);
  for (int i = 0; i < 200000; ++i) {
    // The random shift gives integers of every length; without it nearly all would fill the top
    // bits.
    const std::uint64_t bits = random() >> (random() % 64);
    // Casting raw bits also yields infinities, NaNs and subnormals, which a draw from a numeric
    // range would miss.
    const double d = std::bit_cast<double>(random());
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    const auto s = static_cast<std::int64_t>(bits) * (i % 2 == 0 ? 1 : -1);
    // All these conversions must be exact: 64 mantissa bits hold any 64-bit integer, and doubles
    // and floats need only 53 and 24.
    ASSERT_TRUE(Same(SoftExtended(bits), FromHardware(static_cast<long double>(bits)))) << bits;
    ASSERT_TRUE(Same(SoftExtended(s), FromHardware(static_cast<long double>(s)))) << s;
    ASSERT_TRUE(Same(SoftExtended(d), FromHardware(static_cast<long double>(d)))) << d;
    ASSERT_TRUE(Same(SoftExtended(f), FromHardware(static_cast<long double>(f)))) << f;
    ASSERT_TRUE(Same(SoftExtended(static_cast<std::int16_t>(bits)),
                     FromHardware(static_cast<long double>(static_cast<std::int16_t>(bits)))));
  }
  // The smallest value is special because its magnitude, 2^63, does not fit the signed type, so a
  // conversion cannot simply negate it first.
  for (const std::int64_t edge : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0}})
    EXPECT_TRUE(Same(SoftExtended(edge), FromHardware(static_cast<long double>(edge)))) << edge;
}

// The browser's long double is a quad: its constants reach SoftExtended
// rounded once. Here quads are GCC's __float128, whose conversion to the x87
// format rounds to nearest, ties to even.
TEST(SoftExtendedTest, QuadsRoundToTheNearestExtendedReal) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  // On a little-endian machine the second half holds the sign, the exponent and the upper 48
  // fraction bits, so it is passed first.
  const auto fromQuad = [](__float128 q) {
    std::uint64_t halves[2] = {};
    std::memcpy(halves, &q, sizeof q);
    return SoftExtended::FromBinary128(halves[1], halves[0]);
  };
  std::vector<__float128> quads;
  // A quad has the same exponent width and a longer significand, so these must come back
  // unchanged.
  for (const SoftExtended& x : SingleValues()) quads.push_back(static_cast<__float128>(ToHardware(x)));  // exact
  std::mt19937_64 random(9);
  for (int i = 0; i < 100000; ++i) {
    // Random 113-bit significands near every binade, and sparse ones whose
    // extra bits are exactly half a place of the extended format (ties).
    std::uint64_t halves[2] = {random(), random()};
    // A third of the exponents span the whole finite range, a third lie in 0 to 199, at and just
    // above the subnormals, and a third give magnitudes from 1 to below 2^100.
    const std::uint64_t exponent = i % 3 == 0 ? random() % 0x7FFF : (i % 3 == 1 ? random() % 200 : 16383 + random() % 100);
    // Replaces the 15 exponent bits and keeps the random sign and upper fraction.
    halves[1] = (halves[1] & 0x8000FFFFFFFFFFFFULL) | (exponent << 48);
    // A quad has 112 fraction bits and the extended format 63, so 49 are rounded away. This clears
    // the lower 48 of them and leaves bit 48 as drawn: set, the value is an exact tie; clear, it
    // converts exactly.
    if (i % 2 == 0) halves[0] &= ~std::uint64_t{0} << 49 | (std::uint64_t{1} << 48);
    __float128 q = 0;
    std::memcpy(&q, halves, sizeof q);
    quads.push_back(q);
  }
  int failures = 0;
  for (const __float128 q : quads) {
    const SoftExtended expected = FromHardware(static_cast<long double>(q));
    const SoftExtended got = fromQuad(q);
    if (!Same(got, expected) && ++failures <= 5)
      ADD_FAILURE() << "a quad gave " << Show(got) << ", the processor " << Show(expected);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(Same(SoftExtended(1e18L), FromHardware(1e18L)));  // the platform's own long double: copied here
}

TEST(SoftExtendedTest, ConversionsToIntegersTruncate) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  for (const SoftExtended& x : SingleValues()) {
    const long double h = ToHardware(x);
    // Infinities and NaNs have no integer value, and C++ leaves such a cast undefined. The guards
    // below keep out finite values that are too large for the same reason.
    if (!std::isfinite(h)) continue;
    if (std::fabs(h) < 0x1p63L) {
      ASSERT_EQ(static_cast<std::int64_t>(x), static_cast<std::int64_t>(h)) << Show(x);
    }
    if (h >= 0 && h < 0x1p64L) {
      ASSERT_EQ(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(h)) << Show(x);
    }
    // The bounds apply after truncation, so they are open and reach past the type's own range:
    // -32768.7 becomes -32768 and 32767.9 becomes 32767, and both fit.
    if (h > -32769.0L && h < 32768.0L) {
      ASSERT_EQ(static_cast<std::int16_t>(x), static_cast<std::int16_t>(h)) << Show(x);
    }
  }
}

TEST(SoftExtendedTest, LimitsMatchTheProcessor) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  using Soft = std::numeric_limits<SoftExtended>;
  using Hard = std::numeric_limits<long double>;
  EXPECT_TRUE(Same(Soft::min(), FromHardware(Hard::min())));
  EXPECT_TRUE(Same(Soft::max(), FromHardware(Hard::max())));
  EXPECT_TRUE(Same(Soft::lowest(), FromHardware(Hard::lowest())));
  EXPECT_TRUE(Same(Soft::epsilon(), FromHardware(Hard::epsilon())));
  EXPECT_TRUE(Same(Soft::denorm_min(), FromHardware(Hard::denorm_min())));
  EXPECT_TRUE(Same(Soft::infinity(), FromHardware(Hard::infinity())));
  // Only the class is checked, as the payload may differ from the processor's.
  EXPECT_TRUE(std::isnan(Soft::quiet_NaN()));
  EXPECT_EQ(Soft::digits, Hard::digits);
  EXPECT_EQ(Soft::min_exponent, Hard::min_exponent);
  EXPECT_EQ(Soft::max_exponent, Hard::max_exponent);
}

// Constants of the type are computed at compile time, as long double constants are.
constexpr SoftExtended kSingleOverflowBound = SoftExtended(0x1p128) - SoftExtended(0x1p103);
// A tenth has no finite binary form, so this makes the compiler itself run the division's
// rounding.
constexpr SoftExtended kTenth = SoftExtended(1) / SoftExtended(10);
// These hold at build time on every platform, even where the tests skip. The bound lies halfway
// between the largest float, 2^128 - 2^104, and 2^128, so it must compare greater.
static_assert(kSingleOverflowBound > SoftExtended(std::numeric_limits<float>::max()));
static_assert(static_cast<float>(kTenth) == 0.1f);
// Rounding towards zero would give -2 here.
static_assert(std::floor(SoftExtended(-2.5)) == SoftExtended(-3));

// The assertions above see only an ordering or a narrowed value; here all the bits are compared.
TEST(SoftExtendedTest, CompileTimeConstantsAreTheRoundedValues) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 format here";
  EXPECT_TRUE(Same(kSingleOverflowBound, FromHardware(0x1p128L - 0x1p103L)));
  EXPECT_TRUE(Same(kTenth, FromHardware(1.0L / 10.0L)));
}

// Does not skip, because it must hold on both kinds of platform: Extended is long double exactly
// where that has 64 digits, and whichever type it is, it has 64 digits itself.
TEST(SoftExtendedTest, ExtendedIsTheProcessorsTypeWhereItHasOne) {
  EXPECT_EQ((std::is_same_v<Extended, long double>), kHaveX87);
  EXPECT_EQ(std::numeric_limits<Extended>::digits, 64);
}

}  // namespace
}  // namespace hm
