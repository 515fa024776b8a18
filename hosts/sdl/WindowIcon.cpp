// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/WindowIcon.hpp"

#include <cstring>

#include "platform/NullScreen.hpp"

namespace hm {
namespace {

// Makes the window's icon at run time by drawing it off screen and shrinking the result.
// CreateWindowIcon sets the mode, runs the icon's statements on a display of its own, and passes
// the picture and palette to ShrinkIcon. The averaged pixels are then copied into an SDL surface.
constexpr std::int16_t kIconMode = 9;  // 640x350, 16 colours: the mode the build draws the icon in
constexpr int kBlockPixels = kIconShrink * kIconShrink;
constexpr std::uint8_t kTransparentColour = 0;

// The mean of a sum over count values, rounded half up; count above 0.
std::uint8_t RoundedMean(int sum, int count) { return static_cast<std::uint8_t>((2 * sum + count) / (2 * count)); }

}  // namespace

WindowIconPixels ShrinkIcon(const Picture& picture, const Palette& palette) {
  WindowIconPixels pixels{};
  for (int y = 0; y < kWindowIconSide; ++y) {
    for (int x = 0; x < kWindowIconSide; ++x) {
      int red = 0, green = 0, blue = 0, opaque = 0;
      for (int dy = 0; dy < kIconShrink; ++dy) {
        for (int dx = 0; dx < kIconShrink; ++dx) {
          const std::uint8_t colour = picture.At(x * kIconShrink + dx, y * kIconShrink + dy) & 15;
          // Left out of the sums, so transparent pixels do not darken the colour at the icon's
          // edges.
          if (colour == kTransparentColour) continue;
          const Rgb shown = ShownColour(palette.entries[colour]);
          red += shown.red;
          green += shown.green;
          blue += shown.blue;
          ++opaque;
        }
      }
      // The pixel stays all zero from the initialisation, and the means below never divide by
      // zero.
      if (opaque == 0) continue;
      std::uint8_t* pixel = &pixels[static_cast<std::size_t>((y * kWindowIconSide + x) * 4)];
      pixel[0] = RoundedMean(red, opaque);
      pixel[1] = RoundedMean(green, opaque);
      pixel[2] = RoundedMean(blue, opaque);
      // Divided by the whole block, unlike the colours: 4 opaque pixels of 16 give 1020 / 16 =
      // 63.75, so alpha 64.
      pixel[3] = RoundedMean(255 * opaque, kBlockPixels);
    }
  }
  return pixels;
}

SDL_Surface* CreateWindowIcon() {
  NullScreen screen;
  Display display(screen);
  display.SetScreenMode(kIconMode);
  DrawIcon(display);
  const WindowIconPixels pixels = ShrinkIcon(display.GetPicture(), display.GetPalette());

  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWindowIconSide, kWindowIconSide, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  constexpr std::size_t kRowBytes = kWindowIconSide * 4;
  // Copied row by row because the surface's pitch may be larger than the row's own bytes.
  for (int y = 0; y < kWindowIconSide; ++y)
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, &pixels[y * kRowBytes], kRowBytes);
  return surface;
}

}  // namespace hm
