// The Display's screen mode, palette, colours, cursors and presentation.

#include "display/Display.hpp"

#include <algorithm>

#include "display/MacroInterpreter.hpp"
#include "common/RunTimeError.hpp"

namespace hm {

namespace {

constexpr std::int16_t kGraphicsMode = 9;

// The default palette of mode 9: the colour value of each colour number (bit
// layout in platform/Screen.hpp). Entry 6 is brown (20), not dark yellow (6), and
// entries 8-15 are the bright versions of 0-7. The border is 0.
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The centre of the picture, ((639 + 1) / 2, (349 + 1) / 2): where SetScreenMode
// and ClearScreen put the graphics cursor.
constexpr GraphicsCursor kPictureCentre{kPictureWidth / 2, kPictureHeight / 2};

// A colour number given to the display keeps its low four bits.
constexpr std::uint8_t ColourNumber(int value) { return static_cast<std::uint8_t>(value & 15); }

}  // namespace

Display::Display(Screen& screen, Bell* bell) : screen_(screen), bell_(bell) { LoadDefaultPalette(); }

void Display::LoadDefaultPalette() {
  palette_.entries = kDefaultPalette;
  palette_.border = 0;
  changed_ = true;
}

void Display::RequireGraphicsMode() const {
  if (!inMode9_) RaiseRunTimeError(kIllegalFunctionCall);
}

void Display::SetScreenMode(std::int16_t mode) {
  if (mode != kGraphicsMode) RaiseRunTimeError(kIllegalFunctionCall);
  if (!inMode9_) {
    if (!screen_.EnterMode9()) RaiseRunTimeError(kIllegalFunctionCall);
    inMode9_ = true;
    picture_.pixels.fill(0);
    LoadDefaultPalette();
    cursorRow_ = 0;
    cursorColumn_ = 0;
    changed_ = true;
  }
  foreground_ = 15;
  drawSettings_.drawColour = 15;
  graphicsCursor_ = kPictureCentre;
}

void Display::ClearScreen() {
  picture_.pixels.fill(0);
  changed_ = true;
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
    changed_ = true;
  }
}

void Display::LocateCursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column) {
  // Both checks come first, so that one bad argument changes nothing.
  if (row && (*row < 1 || *row > kTextRows)) RaiseRunTimeError(kIllegalFunctionCall);
  if (column && (*column < 1 || *column > kTextColumns)) RaiseRunTimeError(kIllegalFunctionCall);
  if (row) cursorRow_ = *row - 1;
  if (column) cursorColumn_ = *column - 1;
}

void Display::SetPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) { PutPixel(x, y, ColourNumber(colour)); }

void Display::DrawMacro(std::string_view macro, const MacroVariables* variables) {
  RequireGraphicsMode();
  MacroInterpreter(*this, variables).Run(macro);
}

void Display::FillArea(std::uint8_t paint, std::uint8_t boundary) {
  const AreaFill::Outcome outcome = areaFill_.Fill(picture_, graphicsCursor_.x, graphicsCursor_.y, paint, boundary);
  if (outcome.painted) changed_ = true;
  if (outcome.outOfRoom) RaiseRunTimeError(kOutOfMemory);
}

void Display::Present() {
  if (!changed_) return;
  changed_ = false;
  // In the start-up text mode there is no picture to show; entering mode 9 marks
  // everything changed again.
  if (inMode9_) screen_.Show(picture_, palette_);
}

void Display::ReturnToTextMode() {
  LoadDefaultPalette();
  if (inMode9_) {
    inMode9_ = false;
    screen_.ReturnToTextMode();
  }
}

}  // namespace hm
