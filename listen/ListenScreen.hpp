// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listening tuner's screen: a title row in the main menu's style, the six
// strings of the tuning in a box (the one nearest the heard note lit in light
// magenta, as the tuning screen lights a sounding string), the heard note, its
// frequency and its deviation in cents, and a scale from -50 to +50 cents with
// a needle. Drawn with the same text, macro and point services as the tuner's
// screens; after the first drawing only what changed is drawn again.
//
// Cents to pixels: the scale runs from x = 124 (-50 cents) through x = 324
// (0) to x = 524 (+50 cents), 4 pixels a cent. The needle's middle column is
// x = 324 + RoundHalfEven(4 x cents), with cents first limited to -50..+50;
// the needle is 3 pixels wide (x - 1 to x + 1) and runs from y = 222 to 252,
// just above the scale's line (y = 254 to 256). It is light green (10) within
// +-2 cents, yellow (14) within +-10 cents and light red (12) beyond; the
// scale's line shows the same three bands.

#include <cstdint>
#include <optional>
#include <string>

#include "listen/ListenTargets.hpp"
#include "display/Display.hpp"
#include "lifecycle/Lifecycle.hpp"

namespace hm {

// What the screen says about the targets and the mode.
struct ListenScreenLabels {
  std::string tuningName;  // "standard", or the notes as given
  bool chromatic = false;  // the nearest note of the whole scale, not the nearest string
};

class ListenScreen {
 public:
  static constexpr int kScaleCents = 50;
  static constexpr int kPixelsPerCent = 4;
  static constexpr int kScaleMiddleX = 324;
  static constexpr int kNeedleTop = 222;
  static constexpr int kNeedleBottom = 252;
  static constexpr int kScaleLineY = 254;        // the line's top row
  static constexpr int kScaleLineThickness = 3;
  static constexpr double kInTuneCents = 2;  // light green within this
  static constexpr double kNearCents = 10;   // yellow within this

  // The needle's middle column for a deviation (any finite cents).
  static int NeedleX(double cents);
  // The needle's colour for a deviation.
  static std::int16_t NeedleColour(double cents);
  // "+3.9 cents", "-12.0 cents", "+0.0 cents" (one decimal, always signed).
  static std::string CentsText(double cents);

  // display and lifecycle are the program's; targets must outlive the screen.
  ListenScreen(Display& display, Lifecycle& lifecycle, const ListenTargets& targets, ListenScreenLabels labels);

  // The whole screen in mode 9, with nothing heard yet.
  void Draw();
  // What one analysis step heard: a note against its target, or nothing
  // steady (the needle is gone and the screen says so).
  void Show(const std::optional<HeardNote>& heard);

 private:
  struct Shown {
    int litString = -1;
    std::string note, frequency, deviation, status;
    int needleX = -1;  // -1: no needle
    std::int16_t needleColour = 0;
  };

  void DrawFrame();
  void DrawStrings();
  void DrawScale();
  void DrawString(int index, bool lit);
  void DrawNeedle(int x, std::int16_t colour);
  // Writes text at row, column in colour (the background kept).
  void PrintAt(std::int16_t row, std::int16_t column, std::int16_t colour, const std::string& text);
  // A value field: text padded with blanks to the field's width, so a shorter
  // value covers a longer one.
  void PrintField(std::int16_t row, const std::string& text);
  std::string NoteText(const HeardNote& heard) const;

  Display& display_;
  Lifecycle& lifecycle_;
  const ListenTargets& targets_;
  ListenScreenLabels labels_;
  Shown shown_;
};

}  // namespace hm
