// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The screen interface: what the Display asks of the platform's raster display.
// No platform type appears here; the SDL and headless hosts implement it.

#include <array>
#include <cstdint>

namespace hm {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 350;
inline constexpr int kPictureSize = kPictureWidth * kPictureHeight;

// 640x350 colour numbers 0-15, row by row from the top left.
struct Picture {
  std::array<std::uint8_t, kPictureSize> pixels{};
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kPictureWidth + x)]; }
};

// 16 palette entries and the border, each a 6-bit colour value: bit 0 blue 2/3,
// bit 1 green 2/3, bit 2 red 2/3, bit 3 blue 1/3, bit 4 green 1/3, bit 5 red 1/3.
struct Palette {
  std::array<std::uint8_t, 16> entries{};
  std::uint8_t border = 0;
};

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The shown colour of a 6-bit colour value: each primary is 0, 85, 170 or 255.
constexpr Rgb ShownColour(std::uint8_t value) {
  auto level = [value](int twoThirdsBit, int oneThirdBit) {
    return static_cast<std::uint8_t>(((value >> twoThirdsBit) & 1) * 170 + ((value >> oneThirdBit) & 1) * 85);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

class Screen {
 public:
  virtual ~Screen() = default;
  // Switches the display into mode 9 (640x350, 16 colours). False when the
  // display does not offer it (for instance no window can be opened).
  virtual bool EnterMode9() = 0;
  // Shows this picture through this palette, with the palette's border around it.
  // The screen copies what it needs; called only when something changed.
  virtual void Show(const Picture& picture, const Palette& palette) = 0;
  // Gives the display back in the text mode the program started in.
  virtual void ReturnToTextMode() = 0;
};

}  // namespace hm
