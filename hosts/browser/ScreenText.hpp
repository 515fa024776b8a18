// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The words on the picture, for the page's screen-reader text: each 8x14 cell
// of the text grid read back as the character whose glyph it shows (in one
// colour on another, either way round), a space where it shows none (blank,
// or crossed by a line or a fill). The program writes its text in those cells,
// so its menus and messages read back as it wrote them.

#include <string>
#include <vector>

#include "platform/Screen.hpp"

namespace hm {

inline constexpr int kScreenTextRows = kPictureHeight / 14;   // 25
inline constexpr int kScreenTextColumns = kPictureWidth / 8;  // 80

// The 25 rows of the picture's text grid, top to bottom, as UTF-8, each
// without its trailing spaces.
std::vector<std::string> ScreenTextLines(const Picture& picture);

}  // namespace hm
