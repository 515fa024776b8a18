// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenStrobe.hpp"

#include <algorithm>
#include <cmath>

namespace hm {

void ListenStrobe::Advance(double seconds, std::optional<double> cents) {
  if (!cents) {
    shows_ = Shows::Nothing;
    return;
  }
  if (std::abs(*cents) > kLimitCents) {
    shows_ = *cents > 0 ? Shows::Sharp : Shows::Flat;
    return;
  }
  shows_ = Shows::Bars;
  const double step = std::clamp(seconds, 0.0, kLongestStepSeconds);
  // Kept within one period, so that the sum never loses its fraction.
  position_ = std::fmod(position_ + kPixelsPerSecondPerCent * *cents * step, kPeriodPixels);
}

int ListenStrobe::Offset() const {
  const int whole = static_cast<int>(std::floor(position_));
  return ((whole % kPeriodPixels) + kPeriodPixels) % kPeriodPixels;
}

}  // namespace hm
