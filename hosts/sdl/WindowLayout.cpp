// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/WindowLayout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Screen.hpp"

namespace hm {

// Fits the picture into a window in whole pixels, every division rounding down. PictureArea gives
// the 4:3 area less the border; the multiples are counted from that area, and IntegerRect centres
// the multiplied picture on the whole window.
PixelRect PictureArea(int width, int height) {
  int areaWidth = width, areaHeight = width * 3 / 4;
  if (areaHeight > height) {
    areaHeight = height;
    areaWidth = height * 4 / 3;
  }
  const int pictureWidth = areaWidth * (kBorderShare - 1) / kBorderShare;
  const int pictureHeight = areaHeight * (kBorderShare - 1) / kBorderShare;
  return PixelRect{(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
}

PixelMultiple SharpMultiple(const PixelRect& area) {
  return PixelMultiple{std::max(1, area.width / kPictureWidth), std::max(1, area.height / kPictureHeight)};
}

PixelMultiple IntegerMultiple(const PixelRect& area) {
  const int across = std::max(1, area.width / kPictureWidth);
  const int tallest = std::max(1, area.height / kPictureHeight);
  // An area of 1382x1036 gives across 2 and tallest 2; 2.74 rounds to 3 and is cut to 2 so that
  // the height still fits.
  const int nearest = static_cast<int>(std::lround(kPixelAspect * across));
  return PixelMultiple{across, std::clamp(nearest, 1, tallest)};
}

PixelRect IntegerRect(int width, int height) {
  // In a 640x480 window the area is only 614x460, yet across stays 1: the picture is 640x350 at
  // (0, 65), wider than the area.
  const PixelMultiple multiple = IntegerMultiple(PictureArea(width, height));
  const int pictureWidth = kPictureWidth * multiple.across;
  const int pictureHeight = kPictureHeight * multiple.down;
  return PixelRect{(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
}

WindowSize ClampWindowSize(WindowSize size, WindowSize largest) {
  // std::clamp needs its low bound not above its high one, so the minimum wins over a smaller
  // largest.
  return WindowSize{std::clamp(size.width, kMinimumWindowSize.width, std::max(kMinimumWindowSize.width, largest.width)),
                    std::clamp(size.height, kMinimumWindowSize.height,
                               std::max(kMinimumWindowSize.height, largest.height))};
}

}  // namespace hm
