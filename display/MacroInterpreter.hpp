#pragma once
// The graphics macro interpreter behind Display::DrawMacro: reads a macro string
// once from left to right, without allocating, and draws its moves on the display.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/MacroVariables.hpp"

namespace hm {

class Display;

class MacroInterpreter {
 public:
  // Sub-macros ("X") may nest this deep; one more level is taken as running out
  // of room (error 7), which also stops a macro that calls itself.
  static constexpr int kMaxNesting = 32;

  // variables may be null: then "X" and "=" are malformed (error 5).
  MacroInterpreter(Display& display, const MacroVariables* variables) : display_(display), variables_(variables) {}

  // Runs the macro's commands in order. Error 5 for a malformed command or an
  // out-of-range number, 7 when the area fill runs out of room or sub-macros nest
  // too deep; the commands before the fault keep their effect.
  void Run(std::string_view macro) { RunNested(macro, 0); }

 private:
  // A read position in one macro (the outer one or a sub-macro).
  struct Reader {
    std::string_view text;
    std::size_t position = 0;

    bool AtEnd() const { return position >= text.size(); }
    std::uint8_t Peek() const { return static_cast<std::uint8_t>(text[position]); }
    std::uint8_t Take() { return static_cast<std::uint8_t>(text[position++]); }
    void SkipBlanks();
  };

  void RunNested(std::string_view macro, int depth);
  // Carries out the command whose letter (upper case) has just been read.
  void Execute(std::uint8_t command, Reader& reader, int depth);

  // Numbers. Nothing means absent; a malformed "=" reference raises error 5.
  std::optional<std::uint16_t> ReadPlainNumber(Reader& reader) const;
  std::optional<std::int16_t> ReadCount(Reader& reader) const;
  long double ReadNumberReference(Reader& reader) const;

  // The common move step: rotation, scale, the line and the cursor.
  void Move(std::int32_t dx, std::int32_t dy);
  // Steps 3 and 4 of the move step: the line to (x, y) and the cursor.
  void MoveTo(std::int16_t x, std::int16_t y);
  void SetAngle(std::int16_t degrees);

  Display& display_;
  const MacroVariables* variables_;
  bool blankMove_ = false;   // "B": the next move draws nothing
  bool keepCursor_ = false;  // "N": the next move leaves the cursor where it was
};

}  // namespace hm
