// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the picture goes in a window of a given size, for each Scaling: pure
// arithmetic, without SDL, so it is tested on its own.
//
// The area is the largest 4:3 rectangle the window holds, less the border's
// share: its middle (kBorderShare - 1) / kBorderShare, centred; at 1000x750
// that is 960x720 at (20, 15).

#include "hosts/sdl/SdlHostSettings.hpp"

namespace hm {

inline constexpr int kBorderShare = 25;  // the picture takes (kBorderShare - 1) / kBorderShare of the area
// How much taller than wide a picture pixel is on a 4:3 screen: (640 / 350) / (4 / 3).
inline constexpr double kPixelAspect = 1.3714;

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The whole multiples of a picture pixel, across and down.
struct PixelMultiple {
  int across = 1, down = 1;
  friend bool operator==(const PixelMultiple&, const PixelMultiple&) = default;
};

// The 4:3 area of a window of width x height pixels (both at least 1).
PixelRect PictureArea(int width, int height);

// Sharp scaling's first step: the most whole repeats of each pixel, across and
// down separately, that do not exceed area (at least 1 each).
PixelMultiple SharpMultiple(const PixelRect& area);

// Integer scaling: the largest across for which 640 x across fits in the area
// (at least 1), and down the whole number nearest kPixelAspect x across for
// which 350 x down fits (at least 1).
PixelMultiple IntegerMultiple(const PixelRect& area);

// Integer scaling's rectangle in a window of width x height: the picture at
// IntegerMultiple of its area, centred on the window.
PixelRect IntegerRect(int width, int height);

// The size clamped to the smallest window and to largest.
WindowSize ClampWindowSize(WindowSize size, WindowSize largest);

}  // namespace hm
