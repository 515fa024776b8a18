// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/ScreenText.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "common/CodePage437.hpp"
#include "display/Glyphs.hpp"

namespace hm {
namespace {

using CellMask = std::array<std::uint8_t, kGlyphRows>;

bool Shows(int byte, const CellMask& mask) {
  for (int row = 0; row < kGlyphRows; ++row)
    if (kGlyphs[byte][row] != mask[row]) return false;
  return true;
}

// The byte whose glyph has this shape, or nothing. Where shapes repeat, the
// printable characters win (a space before the blank control glyphs, letters
// before lookalikes). A plain search: the picture is read only when it changes.
std::optional<std::uint8_t> ByteOfShape(const CellMask& mask) {
  for (int byte = 0x20; byte < 0x7F; ++byte)
    if (Shows(byte, mask)) return static_cast<std::uint8_t>(byte);
  for (int byte = 0; byte < kGlyphCount; ++byte)
    if ((byte < 0x20 || byte >= 0x7F) && Shows(byte, mask)) return static_cast<std::uint8_t>(byte);
  return std::nullopt;
}

// The cell's pixels that are not colour background, as glyph rows; nothing
// when the cell holds a third colour.
std::optional<CellMask> InkOf(const Picture& picture, int left, int top, std::uint8_t background,
                              std::uint8_t& ink) {
  CellMask mask{};
  bool inkSeen = false;
  for (int row = 0; row < kGlyphRows; ++row) {
    for (int column = 0; column < 8; ++column) {
      const std::uint8_t colour = picture.At(left + column, top + row) & 15;
      if (colour == background) continue;
      if (inkSeen && colour != ink) return std::nullopt;
      ink = colour;
      inkSeen = true;
      mask[row] |= static_cast<std::uint8_t>(0x80 >> column);
    }
  }
  return mask;
}

// The byte the cell shows, or a space.
std::uint8_t ReadCell(const Picture& picture, int left, int top) {
  std::uint8_t ink = 0;
  // Glyphs are drawn on colour 0; the line editor's block inverts the cell.
  const std::uint8_t background = picture.At(left, top) & 15;
  const auto mask = InkOf(picture, left, top, background, ink);
  if (!mask) return ' ';
  if (const auto byte = ByteOfShape(*mask)) return *byte;
  CellMask inverse;
  for (int row = 0; row < kGlyphRows; ++row) inverse[row] = static_cast<std::uint8_t>(~(*mask)[row]);
  return ByteOfShape(inverse).value_or(' ');
}

}  // namespace

std::vector<std::string> ScreenTextLines(const Picture& picture) {
  std::vector<std::string> lines;
  lines.reserve(kScreenTextRows);
  for (int row = 0; row < kScreenTextRows; ++row) {
    std::string line;
    std::size_t used = 0;
    for (int column = 0; column < kScreenTextColumns; ++column) {
      const std::uint8_t byte = ReadCell(picture, column * 8, row * kGlyphRows);
      if (byte == ' ' || byte == 0) {
        line.push_back(' ');
      } else {
        AppendUtf8(line, byte >= 0x20 && byte < 0x7F ? char32_t{byte} : CodePage437ToUnicode(byte));
        used = line.size();
      }
    }
    line.resize(used);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace hm
