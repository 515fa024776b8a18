// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The `draw` and `play` commands: the graphics and music macro languages run
// directly, one statement per command-line argument, on the very services the
// tuner uses.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/OutsideFile.hpp"
#include "display/Display.hpp"
#include "sound/MusicMacro.hpp"

namespace hm {

// A statement that is not one of the language's (the edges' one error);
// what() names the argument.
using UsageError = OutsideError;

struct DrawStatement {
  enum class Kind { Point, Circle, Macro, Color, Locate, Print, PrintWithoutEnd, Cls };
  Kind kind = Kind::Cls;
  std::vector<double> numbers;  // point, circle, color, locate
  std::string text;             // macro, print: the bytes exactly as written
};

// Reads one argument: "point X Y [COLOUR]", "circle X Y R [COLOUR [ASPECT [START END]]]",
// "macro TEXT", "color FG [BG]", "locate ROW COL", "print TEXT", "print; TEXT", "cls".
// Numbers are decimal reals. Throws UsageError.
DrawStatement ParseDrawStatement(std::string_view argument);

// Where a run stopped: the 1-based position of the failing statement and its
// run-time error number.
struct StatementFailure {
  std::size_t position = 0;
  std::uint16_t errorNumber = 0;
};

// Runs the statements in order on a display already in mode 9; stops at the first
// run-time error.
std::optional<StatementFailure> RunDrawStatements(Display& display, const std::vector<DrawStatement>& statements);

// Runs each macro as one PlayMacro call, in order, keeping the music settings from
// one to the next; stops at the first run-time error.
std::optional<StatementFailure> RunPlayMacros(MusicMacro& music, const std::vector<std::string>& macros);

}  // namespace hm
