// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Display: the 640x350 16-colour picture every screen is drawn on, its
// palette, the text grid with its cursor, the graphics cursor and the draw
// settings. Text output, points, circles, lines and graphics macros all draw into
// the same picture, a Canvas that the Display holds; the Display decides modes,
// cursors, colours and errors. Colour numbers given to it are reduced to their
// low four bits.

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/Bell.hpp"
#include "common/MacroVariables.hpp"
#include "display/Canvas.hpp"
#include "display/GraphicsState.hpp"
#include "platform/Screen.hpp"

namespace hm {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr int kCellWidth = Canvas::kGlyphWidth;
inline constexpr int kCellHeight = Canvas::kGlyphHeight;

// The bytes the text output acts on instead of drawing their glyphs: the bell,
// tab, line feed, cursor home, form feed, carriage return and the four cursor moves.
constexpr bool IsTextControlCode(std::uint8_t byte) {
  return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

// The forms of PlotPoint and DrawCircle that the tuner itself does not use.
struct PointOptions {
  std::optional<int> colour;  // AND 15; 15 when absent (0 in the erase form)
  bool relative = false;      // x and y are added to the graphics cursor
  bool erase = false;         // without a colour, the point is set to 0
};

struct CircleOptions {
  std::optional<int> colour;          // AND 15; 15 when absent
  std::optional<double> aspect;       // replaces 0.73
  std::optional<double> startAngle;   // radians, -2 pi to 2 pi; an arc when either is given
  std::optional<double> endAngle;     // (a missing start is 0, a missing end 2 pi)
  bool relative = false;
};

class Display {
 public:
  // The one screen mode the display offers: 640x350, 16 colours.
  static constexpr std::int16_t kGraphicsMode = 9;

  // bell may be null until the tone output exists (then byte 7 rings nothing).
  explicit Display(Screen& screen, Bell* bell = nullptr);

  // --- screen mode, colours and text ---------------------------------------
  // Mode 9 only; error 5 for any other mode or when the screen does not offer it.
  // The first call asks the screen for mode 9, clears the picture, loads the
  // default palette and homes the text cursor; every call sets the foreground and
  // draw colours to 15 and the graphics cursor to (320, 175).
  void SetScreenMode(std::int16_t mode);
  // Picture to colour 0, text cursor to row 1, column 1, graphics cursor to (320, 175).
  void ClearScreen();
  // foreground AND 15; background AND 63 into palette entry 0 and the border.
  // An absent argument keeps its setting. No errors.
  void SetColors(std::optional<std::int16_t> foreground, std::optional<std::int16_t> background);
  // Rows 1-25, columns 1-80; error 5 (and no change) for anything else.
  void LocateCursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column);
  // Writes the text at the text cursor (a new line first when it would run past
  // column 80), wrapping after column 80 and scrolling below row 24; then a new
  // line if endLine. Bytes 7, 9-13 and 28-31 are control codes; 28 at column 80
  // leaves the cursor there. No errors.
  void PrintText(std::string_view text, bool endLine);
  // One byte as PrintText writes it, without the fitting check: a glyph or a control code.
  void WriteByte(std::uint8_t byte);
  // Column 1 of the next row; on rows 24 and 25 the picture scrolls up one text
  // row and the cursor is on row 24.
  void NewLine();
  // Inverts every pixel of the cell at the text cursor to 15 - c (the line editor's block).
  void InvertCursorCell();

  // --- points, circles, lines and macros ------------------------------------
  // Sets (x, y) to colour AND 15 if it lies on the picture; nothing otherwise.
  void SetPixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
  // Sets the pixel at (round(x), round(y)) (halves to even; relative: plus the
  // graphics cursor) and puts the graphics cursor there, on the picture or not.
  // Error 5 in a text mode; error 6 when a rounded coordinate is beyond 16 signed
  // bits (then nothing is drawn and the cursor stays).
  void PlotPoint(double x, double y, const PointOptions& options = {});
  // Draws the outline of the ellipse around (round(x), round(y)), x radius
  // round(r) and y radius round(r x aspect) (aspect below 1; else y radius round(r),
  // x radius round(r / aspect)), and puts the graphics cursor at the centre.
  // Radii of 6554 or more, or negative, draw nothing. Arcs: see Circle.cpp.
  // Error 5 in a text mode or for an arc angle beyond 2 pi (nothing changes);
  // error 6 for a rounded coordinate (nothing changes) or radius (the cursor is
  // at the centre, nothing is drawn) beyond 16 signed bits.
  void DrawCircle(double x, double y, double radius, const CircleOptions& options = {});
  // Clipped to the picture in single precision, integer Bresenham with both ends
  // included; colour AND 15. No errors, in any mode.
  void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
  // Error 5 in a text mode or for a malformed macro (earlier commands keep their
  // effect), 7 when the fill runs out of room or sub-macros nest too deep.
  // variables: where "X" and "=" references are looked up; null: none exist.
  void DrawMacro(std::string_view macro, const MacroVariables* variables = nullptr);

  // --- state ------------------------------------------------------------------
  bool InGraphicsMode() const { return inMode9_; }
  const Picture& GetPicture() const { return canvas_.GetPicture(); }
  const Palette& GetPalette() const { return palette_; }
  std::uint8_t ForegroundColour() const { return foreground_; }
  int CursorRow() const { return cursorRow_ + 1; }        // 1-25
  int CursorColumn() const { return cursorColumn_ + 1; }  // 1-80
  GraphicsCursor GetGraphicsCursor() const { return graphicsCursor_; }
  const DrawSettings& GetDrawSettings() const { return drawSettings_; }

  // Shows the picture on the screen if a pixel, the palette or the mode changed
  // since the last call; in the start-up text mode it shows nothing.
  void Present();
  // Back to the default palette and the start-up text mode (the end of the program).
  void ReturnToTextMode();

 private:
  // --- text output (TextOutput.cpp) ---
  // Draws the glyph in the cell at the text cursor and moves the cursor on,
  // making a new line past column 80.
  void WriteGlyph(std::uint8_t byte);
  // Carries out bytes 7, 9-13 and 28-31; false for any other byte.
  bool DoControlCode(std::uint8_t byte);

  void LoadDefaultPalette();
  // Error 5 unless the display is in mode 9.
  void RequireGraphicsMode() const;

  Screen& screen_;
  Bell* bell_;
  Canvas canvas_;
  Palette palette_;
  bool inMode9_ = false;
  bool paletteChanged_ = false;  // the palette (or the mode) changed since the last Present
  std::uint8_t foreground_ = 15;
  int cursorRow_ = 0;     // 0-24
  int cursorColumn_ = 0;  // 0-79
  GraphicsCursor graphicsCursor_;
  DrawSettings drawSettings_;
};

}  // namespace hm
