// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's choices (choices/Choices.hpp) as the SDL host takes them.

#include "choices/Choices.hpp"
#include "hosts/sdl/SdlHostSettings.hpp"

namespace hm {

static_assert(kWindowSmallest.width == kMinimumWindowSize.width && kWindowSmallest.height == kMinimumWindowSize.height &&
                  kWindowLargestSide == kLargestWindowSide && kWindowDefault.width == WindowSize{}.width &&
                  kWindowDefault.height == WindowSize{}.height,
              "the choices' window limits are the window's");

Scaling HostScaling(WindowScaling scaling);
WindowSize HostWindowSize(WindowSizeChoice size);

}  // namespace hm
