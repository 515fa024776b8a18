// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The colour numbers and the screen mode the tuner's screens use.

#include <cstdint>

namespace hm::colours {


inline constexpr std::int16_t kBlack = 0;  // the background, always
inline constexpr std::int16_t kRed = 4;
inline constexpr std::int16_t kLightBlue = 9;
inline constexpr std::int16_t kLightGreen = 10;
inline constexpr std::int16_t kLightRed = 12;
inline constexpr std::int16_t kLightMagenta = 13;  // a sounding string
inline constexpr std::int16_t kYellow = 14;
inline constexpr std::int16_t kWhite = 15;

}  // namespace hm::colours
