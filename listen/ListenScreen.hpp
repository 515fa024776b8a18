// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listening tuner's screen, 640x350, drawn with the display's text, line
// and pixel calls; after the first drawing only what changed is drawn again.
//
//   rows 1-3     the title with the key-help hint; the choices in use: the
//                tuning, what is shown (nearest string or note), the pitch
//                table and A4, the view
//   rows 5-12    the strings of the tuning, string 1 first, however many
//                (4 to 8), in a box: number, note, target; the one nearest
//                the heard note lit in light magenta. Beside them the heard
//                note with its target, the frequency and the deviation.
//   y 176-199    the strobe band (ListenStrobe.hpp), x 124-523
//   y 202-229    the needle over the scale (line y 231-233, ticks to 237,
//                labels on row 18)
//   y 266-334    the history (ListenHistory.hpp): one column a reading step,
//                the newest at x 523, the oldest kept at x 124
//
// Cents to pixels, needle: the scale runs from x = 124 (-50 cents) through
// x = 324 (0) to x = 524 (+50 cents), 4 pixels a cent. The needle's middle
// column is x = 324 + RoundHalfEven(4 x cents), cents first limited to
// -50..+50; it is 3 pixels wide and runs from y = 202 to 229. It is light
// green (10) within +-2 cents, yellow (14) within +-10 and light red (12)
// beyond; the scale's line shows the same three bands.
//
// Cents to pixels, history: a reading's row is y = 300 - RoundHalfEven(cents),
// one pixel a cent, sharp upwards: +30 cents at y 270, -30 at y 330; beyond
// +-34 cents it is clipped to the edge rows, y 266 or 334. Consecutive
// readings are joined by a vertical run; the trace takes the needle's colours.

#include <cstdint>
#include <optional>
#include <string>

#include "listen/ListenHistory.hpp"
#include "listen/ListenStrobe.hpp"
#include "app/ListenTargets.hpp"
#include "display/Display.hpp"
#include "lifecycle/Lifecycle.hpp"

namespace hm {

// What the screen shows of a reading: the needle, the strobe, or both.
enum class ListenView { Both, Strobe, Needle };

// What the screen says about the choices in use.
struct ListenScreenLabels {
  std::string tuningName;  // "standard", or the notes as given
  bool chromatic = false;  // the nearest note of the whole scale, not the nearest string
  ListenView view = ListenView::Both;
};

class ListenScreen {
 public:
  static constexpr int kScaleCents = 50;
  static constexpr int kPixelsPerCent = 4;
  static constexpr int kScaleMiddleX = 324;
  static constexpr int kScaleLeftX = kScaleMiddleX - kScaleCents * kPixelsPerCent;  // 124
  static constexpr int kNeedleTop = 202;
  static constexpr int kNeedleBottom = 229;
  static constexpr int kScaleLineY = 231;  // the line's top row
  static constexpr int kScaleLineThickness = 3;
  static constexpr double kInTuneCents = 2;  // light green within this
  static constexpr double kNearCents = 10;   // yellow within this

  // The strobe band and the history share the scale's columns: x 124 to 523.
  static constexpr int kBandLeft = kScaleLeftX;
  static constexpr int kBandWidth = 400;
  static constexpr int kStrobeTop = 176;
  static constexpr int kStrobeHeight = 24;
  static constexpr int kHistoryZeroY = 300;
  static constexpr int kHistoryCents = 34;  // clipped beyond
  static constexpr int kFirstStringRow = 5;
  static constexpr int kStringColumn = 4;

  // The needle's middle column for a deviation (any finite cents).
  static int NeedleX(double cents);
  // The needle's colour for a deviation.
  static std::int16_t NeedleColour(double cents);
  // The history's row for a deviation (any finite cents).
  static int HistoryY(double cents);
  // "+3.9 cents", "-12.0 cents", "+0.0 cents" (one decimal, always signed).
  static std::string CentsText(double cents);
  // The choices line of the pitch: "Pitch: equal temperament, A4 = 440.0 Hz".
  static std::string PitchText(const ListenTargets& targets);

  // display and lifecycle are the program's; targets must outlive the screen
  // (or be replaced by SetChoices before they go).
  ListenScreen(Display& display, Lifecycle& lifecycle, const ListenTargets& targets, ListenScreenLabels labels);

  // The whole screen in mode 9, with nothing heard yet (the history and the
  // strobe's position kept).
  void Draw();
  // New targets or labels: the whole screen again, at once.
  void SetChoices(const ListenTargets& targets, ListenScreenLabels labels);
  // What one analysis step at seconds heard: a note against its target, or
  // nothing steady (the needle is gone and the screen says so).
  void Show(double seconds, const std::optional<HeardNote>& heard);
  void ClearHistory();
  // The key help over the lower part of the screen, or the screen again.
  void ToggleHelp();
  bool HelpShown() const { return help_; }
  // A fault that ends the listening (no capture device ...), in light red
  // over the lower part of the screen, with the words after it.
  void ShowFault(const std::string& fault, const std::string& after);

  const ListenStrobe& Strobe() const { return strobe_; }

 private:
  struct Shown {
    int litString = -1;
    std::string note, frequency, deviation, status;
    int needleX = -1;  // -1: no needle
    std::int16_t needleColour = 0;
    int strobeOffset = -1;  // -1: nothing drawn yet
    ListenStrobe::Shows strobe = ListenStrobe::Shows::Nothing;
  };

  bool ShowsNeedle() const { return labels_.view != ListenView::Strobe; }
  bool ShowsStrobe() const { return labels_.view != ListenView::Needle; }
  void DrawTitle();
  void DrawStrings();
  void DrawString(int index, bool lit);
  void DrawScale();
  void DrawNeedle(int x, std::int16_t colour);
  void DrawStrobe();
  void DrawHistory();
  void DrawHelp();
  // Blank pixels of the rectangle, both corners included.
  void Blank(int left, int top, int right, int bottom);
  void Box(int left, int top, int right, int bottom, std::int16_t colour);
  // Writes text at row, column in colour.
  void PrintAt(int row, int column, std::int16_t colour, const std::string& text);
  // Text padded with blanks to width, so a shorter text covers a longer one.
  void PrintField(int row, int column, std::size_t width, std::int16_t colour, const std::string& text);
  std::string NoteText(const HeardNote& heard) const;

  Display& display_;
  Lifecycle& lifecycle_;
  const ListenTargets* targets_;
  ListenScreenLabels labels_;
  Shown shown_;
  ListenStrobe strobe_;
  ListenHistory history_;
  std::optional<double> lastSeconds_;
  bool help_ = false;
};

}  // namespace hm
