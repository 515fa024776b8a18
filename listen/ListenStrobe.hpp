// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listening screen's strobe: a band of light and dark bars that moves at
// a speed proportional to the deviation, as a mechanical strobe disc does when
// the string and the disc disagree. Its position is the integral of the
// deviation over time, so it follows the reading smoothly: between two
// reading steps it moves by kPixelsPerSecondPerCent x cents x the step's
// seconds, never more (at the limit, 2 pixels a 10 ms step).
//
// The law: the bars move kPixelsPerSecondPerCent = 10 picture pixels a second
// per cent, to the right when sharp, to the left when flat, and stand still in
// tune; the pattern's period is kPeriodPixels = 32 pixels (16 light, 16 dark).
// 0.1 cent moves the bars 1 pixel a second; 10 cents, 100 pixels a second
// (about 3 bars a second). Beyond kLimitCents = 20 cents (200 pixels a
// second, where a picture shown 15 times a second would make the bars seem to
// stand or run backwards) the band shows a word instead.

#include <optional>

namespace hm {

class ListenStrobe {
 public:
  static constexpr double kPixelsPerSecondPerCent = 10;
  static constexpr int kPeriodPixels = 32;
  static constexpr double kLimitCents = 20;
  // A gap between readings longer than this (the input paused) counts as this.
  static constexpr double kLongestStepSeconds = 0.05;

  enum class Shows { Bars, Flat, Sharp, Nothing };

  // A reading step of seconds: cents heard, or nothing steady (the bars
  // stand still where they are). Beyond the limit the bars stand still too.
  void Advance(double seconds, std::optional<double> cents);

  // The bars' offset in pixels, 0 to kPeriodPixels - 1: the pattern's light
  // bars begin at band-left + offset + k x kPeriodPixels.
  int Offset() const;
  // The exact offset, before it is taken to whole pixels (any real number).
  double Position() const { return position_; }
  Shows What() const { return shows_; }

 private:
  double position_ = 0;
  Shows shows_ = Shows::Nothing;
};

}  // namespace hm
