// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Statements.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/Rounding.hpp"
#include "common/RunTimeError.hpp"

namespace hm {
namespace {

// One row of the statement language. The parser looks at the number limits only when takesText is
// false, so the text statements leave them at 0.
struct Keyword {
  std::string_view word;
  DrawStatement::Kind kind;
  std::size_t minNumbers, maxNumbers;  // for the numeric statements
  bool takesText;
};

// Words are compared whole, so "print;" and "print" cannot be taken for each other and the order
// of the rows does not matter.
constexpr Keyword kKeywords[] = {
    {"point", DrawStatement::Kind::Point, 2, 3, false},
    {"circle", DrawStatement::Kind::Circle, 3, 7, false},
    {"macro", DrawStatement::Kind::Macro, 0, 0, true},
    {"color", DrawStatement::Kind::Color, 1, 2, false},
    {"locate", DrawStatement::Kind::Locate, 2, 2, false},
    {"print;", DrawStatement::Kind::PrintWithoutEnd, 0, 0, true},
    {"print", DrawStatement::Kind::Print, 0, 0, true},
    {"cls", DrawStatement::Kind::Cls, 0, 0, false},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of blanks, so no empty word comes out. The views point into text, which must
// outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

double ReadReal(std::string_view word, std::string_view argument) {
  // strtod needs a terminated string, which a view into the argument is not.
  const std::string copy(word);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  const bool decimal = copy.find_first_of("xXnN") == std::string::npos;  // no hex, inf or nan
  // ERANGE is reported at both ends of the range: "1e999" comes back huge and is refused, while
  // "1e-999" comes back as about 0 and is accepted.
  const bool overflow = errno == ERANGE && std::fabs(value) > 1;  // an underflow reads as (nearly) 0
  // The end pointer must reach the end of the word, so "12abc" is refused instead of being read as
  // 12.
  if (end != copy.c_str() + copy.size() || copy.empty() || !decimal || overflow)
    throw UsageError("'" + copy + "' in '" + std::string(argument) + "' is not a decimal number");
  return value;
}

// The whole number a real stands for, halves to even; error 6 beyond 16 bits.
std::int16_t ToInteger16(double value) {
  // Rounding comes before the range test: 32767.4 becomes 32767 and passes, but 32767.5 goes to
  // the even 32768 and raises the overflow.
  const double rounded = RoundHalfEven(value);
  // Written as a negated test so that a NaN, for which both comparisons are false, also raises the
  // error instead of reaching the cast.
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() && rounded <= std::numeric_limits<std::int16_t>::max()))
    RaiseRunTimeError(kOverflow);
  return static_cast<std::int16_t>(rounded);
}

// A number that was not given stays empty, which leaves the choice of default to DrawCircle.
std::optional<double> Optional(const std::vector<double>& numbers, std::size_t index) {
  if (index < numbers.size()) return numbers[index];
  return std::nullopt;
}

// Like the other Run functions, it indexes n without a check and relies on the counts
// ParseDrawStatement enforced. A statement built by hand must keep to them.
void RunPoint(Display& display, const std::vector<double>& n) {
  PointOptions options;
  if (n.size() > 2) options.colour = ToInteger16(n[2]);
  display.PlotPoint(n[0], n[1], options);
}

void RunCircle(Display& display, const std::vector<double>& n) {
  CircleOptions options;
  if (n.size() > 3) options.colour = ToInteger16(n[3]);
  options.aspect = Optional(n, 4);
  options.startAngle = Optional(n, 5);
  options.endAngle = Optional(n, 6);
  display.DrawCircle(n[0], n[1], n[2], options);
}

void RunStatement(Display& display, const DrawStatement& s) {
  using Kind = DrawStatement::Kind;
  switch (s.kind) {
    case Kind::Point: RunPoint(display, s.numbers); break;
    case Kind::Circle: RunCircle(display, s.numbers); break;
    case Kind::Macro: display.DrawMacro(s.text); break;
    case Kind::Color: {
      std::optional<std::int16_t> background;
      // Both colours are converted before SetColors is called, so an overflow in either one leaves
      // the current colours as they were.
      if (s.numbers.size() > 1) background = ToInteger16(s.numbers[1]);
      display.SetColors(ToInteger16(s.numbers[0]), background);
      break;
    }
    case Kind::Locate: display.LocateCursor(ToInteger16(s.numbers[0]), ToInteger16(s.numbers[1])); break;
    case Kind::Print: display.PrintText(s.text, true); break;
    case Kind::PrintWithoutEnd: display.PrintText(s.text, false); break;
    case Kind::Cls: display.ClearScreen(); break;
  }
}

}  // namespace

DrawStatement ParseDrawStatement(std::string_view argument) {
  std::size_t start = 0;
  while (start < argument.size() && IsBlank(argument[start])) ++start;
  std::size_t end = start;
  while (end < argument.size() && !IsBlank(argument[end])) ++end;
  const std::string_view word = argument.substr(start, end - start);
  for (const Keyword& keyword : kKeywords) {
    if (word != keyword.word) continue;
    DrawStatement statement;
    statement.kind = keyword.kind;
    if (keyword.takesText) {
      // The text starts after the one blank that ends the keyword, exactly as written.
      statement.text = std::string(end < argument.size() ? argument.substr(end + 1) : std::string_view{});
      return statement;
    }
    // Words skips the blanks after the keyword. For "cls" both limits are 0, so "cls 1" is refused
    // below.
    for (std::string_view number : Words(argument.substr(end))) statement.numbers.push_back(ReadReal(number, argument));
    // Six numbers would give a circle a start angle without an end angle, so the count passes the
    // limits of 3 to 7 but is still refused.
    if (statement.numbers.size() < keyword.minNumbers || statement.numbers.size() > keyword.maxNumbers ||
        (keyword.kind == DrawStatement::Kind::Circle && statement.numbers.size() == 6))
      throw UsageError("'" + std::string(argument) + "': wrong number of numbers for '" + std::string(word) + "'");
    return statement;
  }
  throw UsageError("'" + std::string(argument) +
                   "' is not a statement (point, circle, macro, color, locate, print, print;, cls)");
}

std::optional<StatementFailure> RunDrawStatements(Display& display, const std::vector<DrawStatement>& statements) {
  for (std::size_t i = 0; i < statements.size(); ++i) {
    // Only run-time errors become a StatementFailure; other exceptions pass through to the caller.
    // What the earlier statements drew stays on the display.
    try {
      RunStatement(display, statements[i]);
    } catch (const RunTimeError& error) {
      return StatementFailure{i + 1, error.Number()};
    }
  }
  return std::nullopt;
}

// Macros before the failing one have already been handed to music, and nothing here takes them
// back.
std::optional<StatementFailure> RunPlayMacros(MusicMacro& music, const std::vector<std::string>& macros) {
  for (std::size_t i = 0; i < macros.size(); ++i) {
    try {
      music.PlayMacro(macros[i]);
    } catch (const RunTimeError& error) {
      return StatementFailure{i + 1, error.Number()};
    }
  }
  return std::nullopt;
}

}  // namespace hm
