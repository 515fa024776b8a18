// SPDX-License-Identifier: GPL-2.0-or-later
// The reading both macro languages share: blanks, case, written numbers and the
// reference forms.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MacroReader.hpp"

namespace hm {
namespace {

using Kind = MacroNumber::Kind;

// An empty text and a text of blanks alone both give no command, but the blanks are still
// consumed, so the second ends at position 3 and not 0. Only a to z are folded, so every other
// byte comes back unchanged.
TEST(MacroReader, CommandsSkipBlanksAndAreTakenInUpperCase) {
  struct Case {
    std::string text;
    std::optional<std::uint8_t> command;
    std::size_t position;  // after the command
  };
  const std::vector<Case> cases = {
      {"u5", 'U', 1},
      {" \t\nz", 'Z', 4},
      {"A", 'A', 1},
      {";", ';', 1},
      {"{", '{', 1},      // the byte after z is no letter
      {"`", '`', 1},      // nor the one before a
      {"\xe9", 0xE9, 1},  // nor any byte above 127
      {"\rU", '\r', 1},   // carriage return is not a blank
      {"", std::nullopt, 0},
      {" \t\n", std::nullopt, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    MacroReader reader(c.text);
    EXPECT_EQ(reader.NextCommand(), c.command);
    EXPECT_EQ(reader.Position(), c.position);
  }
}

TEST(MacroReader, NumbersAreDigitsOrReferences) {
  MacroVariables variables;
  // "=", a reference to a new variable holding value, and what follows it.
  auto ref = [&variables](Extended value, const char* after = "") {
    // AddNumber's reference is five bytes long, so with the sign a good reference ends at position
    // 6 whatever its value. Each call adds one more variable.
    std::string text(1, '=');
    text += variables.AddNumber(value);
    text += after;
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    Extended value;        // written or referenced
    std::size_t position;  // after the number
  };
  // This reference is well formed and its variable exists; only its type is wrong for a number.
  std::string stringReference(1, '=');
  stringReference += variables.AddString("U1");
  // In 655369 the first five digits already make 65536, so reading stops there and leaves the 9. A
  // bad reference has consumed only the sign. The two finest fractions fail if a value passes
  // through a double: 2.5 + 2^-62 would become 2.5 and round to 2, and 1.5 - 2^-63 would become
  // 1.5 and round to 2. Texts with zero bytes give their length, because the constructor from a
  // plain literal stops at the first zero.
  const std::vector<Case> cases = {
      {"digits", "123x", Kind::kWritten, 123, 3},
      {"leading zeros", "00012", Kind::kWritten, 12, 5},
      {"the largest", "65535", Kind::kWritten, 65535, 5},
      {"past 65535: absent after that digit", "655369", Kind::kAbsent, 0, 5},
      {"no digit", "x", Kind::kAbsent, 0, 0},
      {"nothing", "", Kind::kAbsent, 0, 0},
      {"blanks are not skipped", " 5", Kind::kAbsent, 0, 0},
      {"a sign is not part of it", "-5", Kind::kAbsent, 0, 0},
      {"a half rounds to even, down", ref(2.5L, "x"), Kind::kReferenced, 2, 6},
      {"a half rounds to even, up", ref(3.5L), Kind::kReferenced, 4, 6},
      {"a negative half", ref(-2.5L), Kind::kReferenced, -2, 6},
      {"to the nearest", ref(63.6L), Kind::kReferenced, 64, 6},
      {"a fraction finer than a double's", ref(2.5L + 0x1p-62L), Kind::kReferenced, 3, 6},
      {"just below a half", ref(1.5L - 0x1p-63L), Kind::kReferenced, 1, 6},
      {"any size", ref(1e30L), Kind::kReferenced, 1e30L, 6},
      {"cut short", std::string("=\x04\x00\x00", 4), Kind::kBadReference, 0, 1},
      {"a string's reference", stringReference, Kind::kBadReference, 0, 1},
      {"an unknown variable", std::string("=\x04\x09\x00\x00\x00", 6), Kind::kBadReference, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MacroReader reader(c.text);
    const MacroNumber number = reader.ReadNumber(&variables);
    EXPECT_EQ(number.kind, c.kind);
    // Each value field is compared only for its own kind, so the 0 in the absent and bad rows is
    // not checked.
    if (c.kind == Kind::kWritten) {
      EXPECT_EQ(number.written, c.value);
    }
    if (c.kind == Kind::kReferenced) {
      EXPECT_EQ(number.referenced, c.value);
    }
    EXPECT_EQ(reader.Position(), c.position);
  }
  // The reference is good here, which leaves the null variables pointer as the only cause of
  // failure.
  const std::string reference = ref(1);
  MacroReader withoutVariables(reference);
  EXPECT_EQ(withoutVariables.ReadNumber(nullptr).kind, Kind::kBadReference);
}

TEST(MacroReader, StringReferencesNameTheirVariable) {
  MacroVariables variables;
  const std::string up = variables.AddString("U5");
  const std::string number = variables.AddNumber(5);

  // A string reference has no sign before it. Reading R next shows that exactly the reference's
  // bytes were consumed.
  const std::string text = up + "R";
  MacroReader reader(text);
  const std::string* found = reader.ReadStringReference(&variables);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, "U5");
  EXPECT_EQ(reader.NextCommand(), 'R');

  // The three are a number's reference, a string's reference cut to four bytes and one to a
  // variable never added. The position stays at 0, whereas ReadNumber has by then passed its sign.
  for (const std::string& badText : {number, up.substr(0, 4), std::string("\x03\x07\x00\x00\x00", 5)}) {
    MacroReader bad(badText);
    EXPECT_EQ(bad.ReadStringReference(&variables), nullptr);
    EXPECT_EQ(bad.Position(), 0u);
  }
  MacroReader withoutVariables(up);
  EXPECT_EQ(withoutVariables.ReadStringReference(nullptr), nullptr);
}

}  // namespace
}  // namespace hm
