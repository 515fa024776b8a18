// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Line input with its small editor: the prompt, an echoed and editable line of up
// to 255 printable characters with a cursor block, then numbers read from the line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"
#include "display/Display.hpp"
#include "input/KeyInput.hpp"

namespace hm {

// The longest line the editor keeps; further printable keys are dropped silently.
inline constexpr std::size_t kLineCapacity = 255;
// The item counts InputNumbers accepts.
inline constexpr int kMinInputItems = 1;
inline constexpr int kMaxInputItems = 64;

struct InputOptions {
  std::string_view prompt;   // written byte by byte before the line, may be empty
  bool questionMark = true;  // "? " after the prompt
  bool endLine = true;       // a new line once Enter has been pressed
  int itemCount = 1;         // 1-64
};

class LineInput {
 public:
  LineInput(Display& display, KeyInput& keys);

  // Writes the prompt (and "? ") at the text cursor, edits one line until Enter, then
  // returns itemCount numbers read from the line, each as ParseNumber returns it (0
  // for a missing or malformed item). Output goes through Display::WriteByte, with
  // no check whether it fits the row. The editor: printable keys 32-126 are appended
  // and echoed; Backspace and the left-arrow key erase the last character, Esc the
  // whole line; Enter ends; every other key is ignored. In the graphics mode the
  // cell at the text cursor is inverted (the cursor block) while a key is awaited;
  // the block is gone when this returns.
  // Raises run-time error 5 (before writing anything) for an item count outside
  // 1-64; throws ProgramClosed when the host goes away while a key is awaited.
  std::vector<Extended> InputNumbers(const InputOptions& options);

  // The line the last InputNumbers call read (empty before the first one).
  std::string_view LastLine() const { return line_; }

  // itemCount numbers from line: each item skips blanks, reads a number by
  // ParseNumber's grammar, then skips blanks and at most one comma with the blanks
  // after it. Items past the end of the line are 0.
  static std::vector<Extended> ReadItems(std::string_view line, int itemCount);

 private:
  void EditLine();
  void AppendCharacter(char byte);
  // Erases characters from the end until count are gone or the line is empty.
  void EraseCharacters(std::size_t count);
  void EraseLastCharacter();
  // One cell back: the previous column, from column 1 to column 80 of the row above;
  // row 1, column 1 stays.
  void MoveCursorBack();
  // The cursor block, shown or removed (the cell inverted once more); the graphics
  // mode only.
  void InvertBlock();

  Display& display_;
  KeyInput& keys_;
  std::string line_;
};

}  // namespace hm
