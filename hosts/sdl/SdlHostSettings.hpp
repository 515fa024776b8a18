// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the SDL host is asked for: the window's presentation and the sound
// device's rate and loudness. Plain data without SDL types, so the command line
// can fill it in without loading SDL (see SdlHostModule.hpp).

#include <cstdint>

#include "hosts/sdl/SdlCaptureRequest.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

// How the 640x350 picture is shown on the window's 4:3 area (the largest 4:3
// rectangle the window holds, less the border's share).
enum class Scaling : std::uint8_t {
  // Each picture pixel repeated a whole number of times across and down (the
  // most that fit the area), then smoothed onto the area: every pixel as wide
  // as the next to within one blended column, colours the palette's but along
  // pixel edges. The default.
  Sharp,
  // Whole multiples only, a picture pixel about 1.37 times as tall as wide (as
  // on a 4:3 screen), centred, the border colour around it: exact palette
  // colours, every pixel exactly as large as the next.
  Integer,
  // Stretched onto the area, nearest pixel.
  Fit,
};

// The window's size in pixels: 1000x750 by default, at least 640x480, at most
// what the renderer can draw (16384 each way at most).
struct WindowSize {
  int width = 1000;
  int height = 750;
};
inline constexpr WindowSize kMinimumWindowSize{640, 480};
inline constexpr int kLargestWindowSide = 16384;

struct SdlHostSettings {
  bool fullscreen = false;           // the window opens full screen
  WindowSize windowSize;             // the window's size when not full screen
  Scaling scaling = Scaling::Sharp;  // how the picture is shown
  SoundSettings sound;               // the rate is asked of the device
  bool soundDevice = true;           // false: no device is opened, the ticks keep time silently
  SdlCaptureRequest capture;         // sound input (listen)
};

}  // namespace hm
