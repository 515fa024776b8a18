// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics state that the Display shares with its macro interpreter: the
// graphics cursor, the draw settings, and mode 9's aspect constants.

#include <cstdint>

namespace hm {

// Mode 9's aspect constants, both single-precision numbers. The 640x350 picture
// fills a 4:3 area, so a pixel is about 1.37 times as tall as it is wide.
// The aspect ratio, a round-looking circle's y radius over its x radius:
// 0.73 as the nearest single, 0.730000019073486328125.
inline constexpr float kAspectRatio = 0x1.75c29p-1f;
// The aspect inverse, which rotated moves use with the ratio:
// 1.36999988555908203125, one unit in the last place below the single nearest
// to 1.37. A move of 150 turned by 90 degrees thus covers 205 pixels, not 206.
inline constexpr float kAspectInverse = 0x1.5eb85p+0f;
static_assert(kAspectRatio == 0.730000019073486328125);
static_assert(kAspectInverse == 1.36999988555908203125);

// The graphics macro settings that outlive one DrawMacro call.
struct DrawSettings {
  std::uint8_t drawColour = 15;  // 0-15
  std::uint16_t scale = 4;       // 1-255: a move of n units covers n x scale / 4 pixels
  std::int16_t angleDegrees = 0;  // -359 to 359; 0: no rotation
  float angleRadians = 0.0f;      // pi x angleDegrees / 180
};

// Where the next graphics macro starts: 16-bit signed, possibly off the picture.
struct GraphicsCursor {
  std::int16_t x = 320;
  std::int16_t y = 175;
  friend bool operator==(const GraphicsCursor&, const GraphicsCursor&) = default;
};

}  // namespace hm
