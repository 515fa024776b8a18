// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "app/Statements.hpp"

namespace hm {
namespace {

using Kind = DrawStatement::Kind;

// Kind, numbers and text are compared for every case, so a statement without numbers must leave
// the list empty, and one without text must leave the string empty.
TEST(DrawStatementParsing, ValidStatements) {
  struct Case {
    const char* argument;
    Kind kind;
    std::vector<double> numbers;
    std::string text;
  };
  // A circle is accepted with three numbers or seven. 1e-400 is too small for a double and becomes
  // 0, while 1e400 in the next test is refused. After the word macro one blank is the separator,
  // so of two blanks the second stays in the text.
  const Case cases[] = {
      {"point 2.5 3.5", Kind::Point, {2.5, 3.5}, ""},
      {"point 1 2 4", Kind::Point, {1, 2, 4}, ""},
      {"circle 85 185 4", Kind::Circle, {85, 185, 4}, ""},
      {"circle 320 175 100 14 1.5 0 3.14", Kind::Circle, {320, 175, 100, 14, 1.5, 0, 3.14}, ""},
      {"circle -10 1e2 -0.4", Kind::Circle, {-10, 100, -0.4}, ""},
      {"point 1e-400 0", Kind::Point, {0, 0}, ""},
      {"macro S8U5", Kind::Macro, {}, "S8U5"},
      // The text reaches the service exactly as written, blanks included.
      {"macro  u 5 ;", Kind::Macro, {}, " u 5 ;"},
      {"macro", Kind::Macro, {}, ""},
      {"color 14 0", Kind::Color, {14, 0}, ""},
      {"color 20", Kind::Color, {20}, ""},
      {"locate 25 80", Kind::Locate, {25, 80}, ""},
      {"print Hello, world ", Kind::Print, {}, "Hello, world "},
      {"print", Kind::Print, {}, ""},
      {"print; no end", Kind::PrintWithoutEnd, {}, "no end"},
      {"cls", Kind::Cls, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const DrawStatement s = ParseDrawStatement(c.argument);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.numbers, c.numbers);
    EXPECT_EQ(s.text, c.text);
  }
}

TEST(DrawStatementParsing, UsageErrorsNameTheArgument) {
  for (const char* argument : {"plot 1 2", "point 1", "point 1 2 3 4", "point a b", "point 0x10 2", "point inf 2", "point 1e400 2",
                               "circle 1 2", "circle 1 2 3 4 5 6", "locate 1", "color", "cls 1", "", "POINT 1 2"}) {
    SCOPED_TRACE(argument);
    try {
      ParseDrawStatement(argument);
      // Reached when the parser returns instead of throwing. The failure is not fatal, so the
      // remaining arguments are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // An empty argument is found in any message, so that case shows just that a UsageError is
      // thrown.
      EXPECT_NE(std::string(error.what()).find(argument), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace hm
