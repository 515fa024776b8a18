// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics macro interpreter behind Display::DrawMacro: reads a macro string
// once from left to right, without allocating, and draws its moves on the canvas
// from the graphics cursor with the draw settings, both of which it changes as
// the commands say.

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/MacroReader.hpp"
#include "common/MacroVariables.hpp"
#include "display/Canvas.hpp"
#include "display/GraphicsState.hpp"

namespace hm {

class MacroInterpreter {
 public:
  // Sub-macros ("X") may nest this deep; one more level is taken as running out
  // of room (error 7), which also stops a macro that calls itself.
  static constexpr int kMaxNesting = 32;

  // All four must outlive the interpreter; variables may be null: then "X" and
  // "=" are malformed (error 5).
  MacroInterpreter(Canvas& canvas, GraphicsCursor& cursor, DrawSettings& settings, const MacroVariables* variables)
      : canvas_(canvas), cursor_(cursor), settings_(settings), variables_(variables) {}

  // Runs the macro's commands in order. Error 5 for a malformed command or an
  // out-of-range number, 7 when the area fill runs out of room or sub-macros nest
  // too deep; the commands before the fault keep their effect.
  void Run(std::string_view macro) { RunNested(macro, 0); }

 private:
  void RunNested(std::string_view macro, int depth);
  // Carries out the command whose letter (upper case) has just been read.
  void Execute(std::uint8_t command, MacroReader& reader, int depth);

  // Numbers (blanks before them skipped). Nothing means absent; a malformed "="
  // reference raises error 5.
  std::optional<std::uint16_t> ReadPlainNumber(MacroReader& reader) const;
  std::optional<std::int16_t> ReadCount(MacroReader& reader) const;
  // The "," between two numbers, blanks around it skipped; error 5 without it.
  static void ReadComma(MacroReader& reader);

  // The common move step: rotation, scale, the line and the cursor.
  void Move(std::int32_t dx, std::int32_t dy);
  // Steps 3 and 4 of the move step: the line to (x, y) and the cursor.
  void MoveTo(std::int16_t x, std::int16_t y);
  void SetAngle(std::int16_t degrees);

  Canvas& canvas_;
  GraphicsCursor& cursor_;
  DrawSettings& settings_;
  const MacroVariables* variables_;
  bool blankMove_ = false;   // "B": the next move draws nothing
  bool keepCursor_ = false;  // "N": the next move leaves the cursor where it was
};

}  // namespace hm
