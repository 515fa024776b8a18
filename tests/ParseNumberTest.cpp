// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "input/ParseNumber.hpp"

using namespace std::string_view_literals;

namespace hm {
namespace {

struct Case {
  std::string_view text;
  long double expected;  // its sign is checked too: "-0" is negative zero
  std::size_t consumed;
};

// Every row: ParseNumber gives the value (bit for bit, sign of zero included) and
// ParseNumberPrefix the same value and the bytes taken.
const Case kCases[] = {
    // the examples
    {"5", 5.0L, 1},
    {"  7", 7.0L, 3},
    {"-3", -3.0L, 2},
    {"+4", 4.0L, 2},
    {"1.5", 1.5L, 3},
    {".5", 0.5L, 2},
    {"-.25", -0.25L, 4},
    {"5.E2", 500.0L, 4},
    {"12E2", 1200.0L, 4},
    {"12e-2", 0.12L, 5},
    {"1.5D3", 1500.0L, 5},
    {"1.5d-3", 1.5e-3L, 6},
    {"2.5E+1x", 25.0L, 6},
    {"5x", 5.0L, 1},
    {"12 E2", 12.0L, 2},
    {"1 2", 1.0L, 1},
    {"1.2.3", 1.2L, 3},
    {"1e2e3", 100.0L, 3},
    {"A", 0.0L, 0},
    {"", 0.0L, 0},
    // blanks: space, tab and line feed only
    {" \t\n42", 42.0L, 5},
    {"\r9", 0.0L, 0},
    {"\0"sv, 0.0L, 0},
    {"\0" "5"sv, 0.0L, 0},
    {"\v3", 0.0L, 0},
    // no digit
    {".", 0.0L, 1},
    {"+", 0.0L, 1},
    {"-", 0.0L, 1},
    {"-.", 0.0L, 2},
    {"+-1", 0.0L, 1},
    {"-&H1", 0.0L, 1},
    {".E2", 0.0L, 1},
    // radix forms
    {"&O17", 15.0L, 4},
    {"&Q17", 15.0L, 4},
    {"&q17", 15.0L, 4},
    {"&17", 15.0L, 3},
    {"&H1F", 31.0L, 4},
    {"&h1f", 31.0L, 4},
    {"&B101", 5.0L, 5},
    {"&b1012", 5.0L, 5},
    {"&HFFFF", -1.0L, 6},
    {"&H8000", -32768.0L, 6},
    {"&H7FFF", 32767.0L, 6},
    {"&H0000000FFFF", -1.0L, 13},
    {"&177777", -1.0L, 7},
    {"&H10000", 0.0L, 7},
    {"&200000", 0.0L, 7},
    {"&HFFFFF1", 0.0L, 8},
    {"&", 0.0L, 1},
    {"&H", 0.0L, 2},
    {"&HG", 0.0L, 2},
    {"&B2", 0.0L, 2},
    {"&8", 0.0L, 1},
    {"&X1", 0.0L, 1},
    {"&-1", 0.0L, 1},
    {"  &H10", 16.0L, 6},
    // 18 mantissa digits, leading zeros included
    {"123456789012345678", 123456789012345678.0L, 18},
    {"-123456789012345678", -123456789012345678.0L, 19},
    {"1234567890123456789", 0.0L, 19},
    {"0000000000000000001", 0.0L, 19},
    {"000000000000000001", 1.0L, 18},
    {"12345678901234567.8", 123456789012345678.0L / 10.0L, 19},
    {"1234567890.123456789", 0.0L, 20},
    {"1234567890123456789E-5", 0.0L, 22},
    // without an exponent the 18-digit limit bounds the digits after the point
    {".000000000000000001", 1.0L / 1e18L, 19},
    {".0000000000000000001", 0.0L, 20},
    // an exponent letter needs a digit
    {"12", 12.0L, 2},
    {"12E", 0.0L, 3},
    {"12E+", 0.0L, 4},
    {"12e-", 0.0L, 4},
    {"1.5E", 0.0L, 4},
    {"5Dx", 0.0L, 2},
    // exponent limits: the effective exponent within -306..306
    {"1E306", 1e306L, 5},
    {"1E-306", 1.0L / 1e306L, 6},
    {"1E307", 0.0L, 5},
    {"1E-307", 0.0L, 6},
    {"0.1E-306", 0.0L, 8},
    {".1E307", 1e306L, 6},
    {"10E306", 10.0L * 1e306L, 6},  // the effective exponent counts, not the size
    {"1E0000000000306", 1e306L, 15},
    {".123456789012345678E324", 123456789012345678.0L * 1e306L, 23},
    {"123456789012345678E-306", 123456789012345678.0L / 1e306L, 23},
    {"1E324", 0.0L, 5},
    {"1E-324", 0.0L, 6},
    {"1E325", 0.0L, 5},
    {"1E99999999999999999999", 0.0L, 22},
    {"1E38", 1e38L, 4},
    {"1E39", 1e39L, 4},
    {"-2.5E19", -2.5e19L, 7},
    // signs of zero
    {"0", 0.0L, 1},
    {"-0", -0.0L, 2},
    {"-0.0E5", -0.0L, 6},
    {"-12E", 0.0L, 4},
    {"-x", 0.0L, 1},
};

TEST(ParseNumber, Table) {
  for (const Case& row : kCases) {
    SCOPED_TRACE("text \"" + std::string(row.text) + "\" (" + std::to_string(row.text.size()) + " bytes)");
    const long double value = ParseNumber(row.text);
    EXPECT_EQ(value, row.expected);
    EXPECT_EQ(std::signbit(value), std::signbit(row.expected));
    std::size_t consumed = 99;
    const long double prefixValue = ParseNumberPrefix(row.text, consumed);
    EXPECT_EQ(prefixValue, row.expected);
    EXPECT_EQ(consumed, row.consumed);
  }
}

// Every power the decimal form can reach is the nearest extended value of the
// exact power of ten (the literals are rounded by the compiler).
TEST(ParseNumber, PowersOfTenAreNearest) {
  for (int n = 0; n <= 306; ++n) {
    SCOPED_TRACE("10^" + std::to_string(n));
    const std::string text = "1E" + std::to_string(n);
    EXPECT_EQ(ParseNumber(text), std::stold(text));
  }
}

// The number ends at the end of the text view, not at a terminating byte after it.
TEST(ParseNumber, StopsAtTheEndOfTheView) {
  const std::string_view text = "12345";
  EXPECT_EQ(ParseNumber(text.substr(0, 2)), 12.0L);
  EXPECT_EQ(ParseNumber(std::string_view("&HFF").substr(0, 3)), 15.0L);
  EXPECT_EQ(ParseNumber(std::string_view("12E5").substr(0, 3)), 0.0L);
}

}  // namespace
}  // namespace hm
