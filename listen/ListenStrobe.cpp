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
  // The sum of the steps falls a hair short of whole pixels it reaches
  // exactly (a hundred steps of 0.1 pixel are 9.9999...): a millionth of a
  // pixel takes it to the pixel it stands for.
  constexpr double kRoundOff = 1e-6;
  const int whole = static_cast<int>(std::floor(position_ + kRoundOff));
  return ((whole % kPeriodPixels) + kPeriodPixels) % kPeriodPixels;
}

}  // namespace hm
