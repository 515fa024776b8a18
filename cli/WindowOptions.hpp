// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's options as the command line and the settings file write them:
// --scaling sharp|integer|fit and --window-size WxH.

#include <optional>
#include <string>

#include "hosts/sdl/SdlHostSettings.hpp"

namespace hm {

inline constexpr const char* kScalingNames = "sharp, integer or fit";

// "sharp", "integer" or "fit"; nothing for any other text.
std::optional<Scaling> ReadScaling(const std::string& name);

// "WxH" in pixels, from the smallest window (640x480) to the largest
// (16384x16384). Nothing, with fault saying why, for anything else.
std::optional<WindowSize> ReadWindowSize(const std::string& text, std::string& fault);

}  // namespace hm
