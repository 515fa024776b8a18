// SPDX-License-Identifier: GPL-2.0-or-later
// The Display's screen mode, palette, colours, cursors, lines, macros and presentation.

#include "display/Display.hpp"

#include <algorithm>

#include "display/MacroInterpreter.hpp"
#include "common/RunTimeError.hpp"

namespace hm {

namespace {

// The default palette of mode 9: the colour value of each colour number (bit
// layout in platform/Screen.hpp). Entry 6 is brown (20), not dark yellow (6), and
// entries 8-15 are the bright versions of 0-7. The border is 0.
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The centre of the picture, ((639 + 1) / 2, (349 + 1) / 2): where SetScreenMode
// and ClearScreen put the graphics cursor.
constexpr GraphicsCursor kPictureCentre{kPictureWidth / 2, kPictureHeight / 2};

}  // namespace

Display::Display(Screen& screen, Bell* bell) : screen_(screen), bell_(bell) { LoadDefaultPalette(); }

void Display::LoadDefaultPalette() {
  palette_.entries = kDefaultPalette;
  palette_.border = 0;
  paletteChanged_ = true;
}

void Display::RequireGraphicsMode() const {
  if (!inMode9_) RaiseRunTimeError(kIllegalFunctionCall);
}

void Display::SetScreenMode(std::int16_t mode) {
  if (mode != kGraphicsMode) RaiseRunTimeError(kIllegalFunctionCall);
  if (!inMode9_) {
    if (!screen_.EnterMode9()) RaiseRunTimeError(kIllegalFunctionCall);
    inMode9_ = true;
    canvas_.Clear();
    LoadDefaultPalette();
    cursorRow_ = 0;
    cursorColumn_ = 0;
  }
  foreground_ = 15;
  drawSettings_.drawColour = 15;
  graphicsCursor_ = kPictureCentre;
}

void Display::ClearScreen() {
  canvas_.Clear();
  graphicsCursor_ = kPictureCentre;
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void Display::SetColors(std::optional<std::int16_t> foreground, std::optional<std::int16_t> background) {
  if (foreground) foreground_ = ColourNumber(*foreground);
  if (background) {
    // Colour 0 is the background: everything drawn in it changes its shown colour.
    const auto value = static_cast<std::uint8_t>(*background & 63);
    palette_.entries[0] = value;
    palette_.border = value;
    paletteChanged_ = true;
  }
}

void Display::LocateCursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column) {
  // Both checks come first, so that one bad argument changes nothing.
  if (row && (*row < 1 || *row > kTextRows)) RaiseRunTimeError(kIllegalFunctionCall);
  if (column && (*column < 1 || *column > kTextColumns)) RaiseRunTimeError(kIllegalFunctionCall);
  if (row) cursorRow_ = *row - 1;
  if (column) cursorColumn_ = *column - 1;
}

void Display::SetPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  canvas_.PutPixel(x, y, ColourNumber(colour));
}

void Display::DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  canvas_.DrawLine(x1, y1, x2, y2, ColourNumber(colour));
}

void Display::DrawMacro(std::string_view macro, const MacroVariables* variables) {
  RequireGraphicsMode();
  MacroInterpreter(canvas_, graphicsCursor_, drawSettings_, variables).Run(macro);
}

void Display::Present() {
  // Both flags are taken: what changed before now is shown now or, in the
  // start-up text mode, never (entering mode 9 marks everything changed again).
  const bool pictureChanged = canvas_.TakeChanged();
  if (!pictureChanged && !paletteChanged_) return;
  paletteChanged_ = false;
  if (inMode9_) screen_.Show(canvas_.GetPicture(), palette_);
}

void Display::ReturnToTextMode() {
  LoadDefaultPalette();
  if (inMode9_) {
    inMode9_ = false;
    screen_.ReturnToTextMode();
  }
}

}  // namespace hm
