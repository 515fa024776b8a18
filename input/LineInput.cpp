// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/LineInput.hpp"

#include <limits>

#include "input/ParseNumber.hpp"
#include "common/RunTimeError.hpp"
#include "platform/Keyboard.hpp"

namespace hm {
namespace {

// Key bytes the editor acts on.
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kLastPrintable = 126;

// Has to match the blanks the number parser skips. A carriage return is not one, so it would stop
// an item.
bool IsBlank(char byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// The left-arrow key has no character, so its identity is looked at only when the code is 0.
bool ErasesOne(const Keystroke& keystroke) {
  return keystroke.code == kKeyBackspace || (keystroke.code == 0 && keystroke.key == KeyId::Left);
}

}  // namespace

LineInput::LineInput(Display& display, KeyInput& keys) : display_(display), keys_(keys) {
  line_.reserve(kLineCapacity);
}

std::vector<Extended> LineInput::InputNumbers(const InputOptions& options) {
  // Checked ahead of all output, so a rejected call leaves the screen and the previous line as
  // they were.
  if (options.itemCount < kMinInputItems || options.itemCount > kMaxInputItems) {
    RaiseRunTimeError(kIllegalFunctionCall);
  }
  for (const char byte : options.prompt) display_.WriteByte(static_cast<std::uint8_t>(byte));
  if (options.questionMark) {
    display_.WriteByte('?');
    display_.WriteByte(' ');
  }
  EditLine();
  if (options.endLine) display_.NewLine();
  return ReadItems(line_, options.itemCount);
}

std::vector<Extended> LineInput::ReadItems(std::string_view line, int itemCount) {
  std::vector<Extended> items;
  // A negative count would turn into a huge size in the cast, so it reserves nothing; the loop
  // then yields an empty result.
  items.reserve(static_cast<std::size_t>(itemCount > 0 ? itemCount : 0));
  std::size_t pos = 0;
  for (int item = 0; item < itemCount; ++item) {
    pos = SkipBlanks(line, pos);
    std::size_t consumed = 0;
    // At the end of the line the parser is not called and consumed stays 0, so the remaining items
    // are 0.
    items.push_back(pos < line.size() ? ParseNumberPrefix(line.substr(pos), consumed) : 0.0L);
    pos = SkipBlanks(line, pos + consumed);
    // "1,,3" read as three items gives 1, 0, 3: the second item stops at the comma, takes no
    // bytes, and the comma is then skipped here. Other bytes are not skipped: "x,5" read as two
    // items gives 0, 0, because pos stays at the "x".
    if (pos < line.size() && line[pos] == ',') pos = SkipBlanks(line, pos + 1);
  }
  return items;
}

void LineInput::EditLine() {
  line_.clear();
  // From here on, the block is on the cursor cell whenever ReadKeystroke is called; each branch
  // that moves the cursor restores that.
  InvertBlock();
  for (;;) {
    const Keystroke keystroke = keys_.ReadKeystroke();
    const std::uint8_t code = keystroke.code;
    if (code >= kFirstPrintable && code <= kLastPrintable) {
      if (line_.size() < kLineCapacity) AppendCharacter(static_cast<char>(code));
    } else if (ErasesOne(keystroke)) {
      EraseCharacters(1);
    } else if (code == kKeyEscape) {
      // The count is only an upper limit; erasing stops once the line is empty.
      EraseCharacters(std::numeric_limits<std::size_t>::max());
    } else if (code == kKeyEnter) {
      InvertBlock();
      return;
    }
    // Every other key byte is ignored.
  }
}

void LineInput::AppendCharacter(char byte) {
  line_.push_back(byte);
  display_.WriteByte(static_cast<std::uint8_t>(byte));  // replaces the cell, block and all
  InvertBlock();
}

void LineInput::EraseCharacters(std::size_t count) {
  if (line_.empty()) return;
  InvertBlock();  // only the first erase removes the block
  for (std::size_t erased = 0; erased < count && !line_.empty(); ++erased) EraseLastCharacter();
  InvertBlock();
}

// The line must not be empty, which the loop in EraseCharacters ensures. The block must already be
// off.
void LineInput::EraseLastCharacter() {
  line_.pop_back();
  MoveCursorBack();
  display_.WriteByte(' ');  // advances, wrapping (and scrolling) like any character
  MoveCursorBack();
}

void LineInput::MoveCursorBack() {
  int row = display_.CursorRow();
  int column = display_.CursorColumn();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = kTextColumns;
  }
  display_.LocateCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
}

void LineInput::InvertBlock() {
  // Inverting twice restores the cell, so calls must stay paired around every cursor move.
  if (display_.InGraphicsMode()) display_.InvertCursorCell();
}

}  // namespace hm
