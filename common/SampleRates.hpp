// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sample rates the program works at, in samples a second: the sound it
// renders, the files it reads and writes and the input it listens to.

#include <cstdint>

namespace hm {

inline constexpr std::uint32_t kDefaultSampleRate = 48'000;  // every host's and tool's unless told otherwise
inline constexpr std::uint32_t kLowestSampleRate = 8'000;
inline constexpr std::uint32_t kHighestSampleRate = 192'000;

}  // namespace hm
