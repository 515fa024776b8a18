// SPDX-License-Identifier: GPL-2.0-or-later
// The Display's text output: glyphs drawn cell by cell into the picture, the text
// cursor, new lines with scrolling, and the control codes.

#include <algorithm>

#include "display/Display.hpp"

namespace hm {

namespace {

constexpr int kScrollRow = kTextRows - 2;      // row 24: a new line here scrolls
constexpr int kLastColumn = kTextColumns - 1;  // column 80, 0-based
constexpr int kTabWidth = 8;
constexpr std::uint8_t kBlank = 32;

}  // namespace

void Display::PrintText(std::string_view text, bool endLine) {
  // Fitting: a text that would run past column 80 starts on a new line; the check
  // is made once for the whole text, and an empty text never moves.
  if (cursorColumn_ + text.size() > static_cast<std::size_t>(kTextColumns)) NewLine();
  for (char byte : text) WriteByte(static_cast<std::uint8_t>(byte));
  if (endLine) NewLine();
}

void Display::WriteByte(std::uint8_t byte) {
  if (!DoControlCode(byte)) WriteGlyph(byte);
}

void Display::WriteGlyph(std::uint8_t byte) {
  // The whole cell is replaced: whatever was drawn in it is gone.
  canvas_.DrawGlyph(cursorColumn_ * kCellWidth, cursorRow_ * kCellHeight, byte, foreground_);
  if (++cursorColumn_ == kTextColumns) NewLine();
}

void Display::NewLine() {
  cursorColumn_ = 0;
  if (cursorRow_ < kScrollRow) {
    ++cursorRow_;
    return;
  }
  // On row 24 the row stays; on row 25 it goes back to 24. Both scroll the whole
  // picture, graphics included, up by one text row.
  cursorRow_ = kScrollRow;
  canvas_.ScrollUp(kCellHeight);
}

bool Display::DoControlCode(std::uint8_t byte) {
  switch (byte) {
    case 7:  // the bell rings on the tone output without waiting; the cursor stays
      if (bell_) bell_->RingBell();
      return true;
    case 9:  // blanks up to the next column that is a multiple of 8 (0-based)
      for (int count = kTabWidth - cursorColumn_ % kTabWidth; count > 0; --count) WriteGlyph(kBlank);
      return true;
    case 10:
    case 13:
      NewLine();
      return true;
    case 11:  // home
      cursorRow_ = 0;
      cursorColumn_ = 0;
      return true;
    case 12:  // clears the picture and homes both cursors
      ClearScreen();
      return true;
    case 28:  // right; at column 80 the cursor stays (no wrap to the next row)
      cursorColumn_ = std::min(cursorColumn_ + 1, kLastColumn);
      return true;
    case 29:  // left, from column 1 to column 80 of the row above; stays at row 1, column 1
      if (cursorColumn_ > 0) {
        --cursorColumn_;
      } else if (cursorRow_ > 0) {
        --cursorRow_;
        cursorColumn_ = kLastColumn;
      }
      return true;
    case 30:  // up; stays on row 1
      if (cursorRow_ > 0) --cursorRow_;
      return true;
    case 31:  // down; stays on rows 24 and 25
      if (cursorRow_ < kScrollRow) ++cursorRow_;
      return true;
    default:
      return false;
  }
}

void Display::InvertCursorCell() {
  canvas_.Invert(cursorColumn_ * kCellWidth, cursorRow_ * kCellHeight, kCellWidth, kCellHeight);
}

}  // namespace hm
