// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's icon, a guitar's head and neck: drawn by the display services
// from desktop/icon.draw, the very statements that draw the installed icons at
// build time, so the window and the desktop show the same picture.

#include <SDL.h>

#include <array>
#include <cstdint>

#include "display/Display.hpp"

namespace hm {

// The icon fills the square of kIconSide x kIconSide pixels at the picture's
// top left, its pixels taken as square; colour 0 is transparent there.
inline constexpr int kIconSide = 256;
// The window icon is that square shrunk kIconShrink times each way.
inline constexpr int kIconShrink = 4;
inline constexpr int kWindowIconSide = kIconSide / kIconShrink;

// The window icon's pixels, row by row from the top left, 4 bytes each: red,
// green, blue, alpha.
using WindowIconPixels = std::array<std::uint8_t, kWindowIconSide * kWindowIconSide * 4>;

// Runs the icon's statements on a display in mode 9. Defined in the source the
// build generates from desktop/icon.draw; raises what the statements raise
// (nothing, for statements that draw the icon as the build does).
void DrawIcon(Display& display);

// The icon square of this picture, shrunk: each pixel stands for a block of
// kIconShrink x kIconShrink. Its alpha is the block's share of opaque pixels
// (0-255, rounded), its colour the mean of their shown colours (rounded); a
// block with no opaque pixel is transparent black.
WindowIconPixels ShrinkIcon(const Picture& picture, const Palette& palette);

// The drawn and shrunk icon as a new SDL surface of kWindowIconSide pixels a
// side, for SDL_SetWindowIcon; the caller frees it. Null when SDL cannot make
// the surface.
SDL_Surface* CreateWindowIcon();

}  // namespace hm
