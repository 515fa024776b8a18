// The Display's text output: glyphs drawn cell by cell into the picture, the text
// cursor, new lines with scrolling, and the control codes.

#include <algorithm>
#include <array>
#include <cstring>

#include "display/Display.hpp"
#include "display/Glyphs.hpp"

namespace hm {

namespace {

constexpr int kScrollRow = kTextRows - 2;      // row 24: a new line here scrolls
constexpr int kLastColumn = kTextColumns - 1;  // column 80, 0-based
constexpr int kTabWidth = 8;
constexpr std::uint8_t kBlank = 32;

std::size_t PixelIndex(int x, int y) { return static_cast<std::size_t>(y * kPictureWidth + x); }

// For each glyph row byte, its 8 pixels as a byte mask (0xFF where the glyph has
// a pixel), laid out in picture order: bit 7, the leftmost pixel, comes first.
constexpr std::array<std::array<std::uint8_t, kCellWidth>, 256> MakeRowMasks() {
  std::array<std::array<std::uint8_t, kCellWidth>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int column = 0; column < kCellWidth; ++column)
      masks[static_cast<std::size_t>(bits)][static_cast<std::size_t>(column)] = ((bits >> (7 - column)) & 1) ? 0xFF : 0;
  return masks;
}
constexpr auto kRowMasks = MakeRowMasks();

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
  DrawGlyph(byte);
  if (++cursorColumn_ == kTextColumns) NewLine();
}

void Display::DrawGlyph(std::uint8_t byte) {
  static_assert(kCellWidth == sizeof(std::uint64_t));
  const int left = cursorColumn_ * kCellWidth;
  const int top = cursorRow_ * kCellHeight;
  // A cell row is one 8-byte word: the row mask AND the colour in every byte.
  const std::uint64_t colour = std::uint64_t{foreground_} * 0x0101010101010101ULL;
  for (int row = 0; row < kCellHeight; ++row) {
    std::uint64_t mask;
    std::memcpy(&mask, kRowMasks[kGlyphs[byte][row]].data(), sizeof mask);
    const std::uint64_t pixels = mask & colour;
    std::memcpy(&picture_.pixels[PixelIndex(left, top + row)], &pixels, sizeof pixels);
  }
  changed_ = true;
}

void Display::NewLine() {
  cursorColumn_ = 0;
  if (cursorRow_ < kScrollRow) {
    ++cursorRow_;
    return;
  }
  // On row 24 the row stays; on row 25 it goes back to 24. Both scroll.
  cursorRow_ = kScrollRow;
  ScrollUp();
}

void Display::ScrollUp() {
  constexpr std::size_t kRowBytes = static_cast<std::size_t>(kPictureWidth * kCellHeight);
  std::memmove(picture_.pixels.data(), picture_.pixels.data() + kRowBytes, picture_.pixels.size() - kRowBytes);
  std::fill(picture_.pixels.end() - static_cast<std::ptrdiff_t>(kRowBytes), picture_.pixels.end(), std::uint8_t{0});
  changed_ = true;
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
  const int left = cursorColumn_ * kCellWidth;
  const int top = cursorRow_ * kCellHeight;
  for (int row = 0; row < kCellHeight; ++row) {
    std::uint8_t* pixel = &picture_.pixels[PixelIndex(left, top + row)];
    for (int column = 0; column < kCellWidth; ++column) pixel[column] = static_cast<std::uint8_t>(15 - pixel[column]);
  }
  changed_ = true;
}

}  // namespace hm
