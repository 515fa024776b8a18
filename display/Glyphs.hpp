// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The display's font: one 8x14 glyph for each byte value, in the order of the
// display's 8-bit character set (code page 437). The table is generated at build time
// from the installed console fonts (tools/MakeGlyphs.cpp).

#include <cstdint>

namespace hm {

inline constexpr int kGlyphCount = 256;
inline constexpr int kGlyphRows = 14;

// kGlyphs[byte][row]: row 0 is the top of the cell; bit 7 of a row is its
// leftmost pixel, bit 0 its rightmost. A set bit is a pixel of the glyph's shape.
extern const std::uint8_t kGlyphs[kGlyphCount][kGlyphRows];

}  // namespace hm
