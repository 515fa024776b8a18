// SPDX-License-Identifier: GPL-2.0-or-later
// The main menu: a frame with a title rule, the program's name between two groups
// of asterisks, three choices and the prompt.

#include "app/Colours.hpp"
#include "app/Tuner.hpp"
#include "input/ParseNumber.hpp"

namespace hm {
namespace {

using namespace colours;

// The pen starts at the lower right corner and goes round through (0, 320), (0, 20) and (300, 20)
// back to (300, 320), so a change to one length needs the opposite one changed too.
constexpr double kFrameX = 300, kFrameY = 320;
constexpr std::string_view kFrameMacro = "l300;u300;r300;d300;";
// Starts on the frame's right side and runs left to x = 0, so its length must match the frame's
// width.
constexpr double kTitleRuleX = 300, kTitleRuleY = 45;
constexpr std::string_view kTitleRuleMacro = "l300;";

// The gap takes kTitle, whose 16 characters from column 11 fill columns 11 to 26 of the same row.
constexpr std::string_view kAsterisks = "***                     ***";
constexpr std::string_view kTitle = "Harmonimeter 2.1";
constexpr std::string_view kAboutChoice = "1. About HM 2.1";
constexpr std::string_view kTuneChoice = "2. Tune your guitar";
constexpr std::string_view kExitChoice = "3. Exit to DOS";
constexpr std::string_view kMainPromptText = "Enter your selection?";

// Rows and columns of the text grid (1-based).
constexpr std::int16_t kTitleRow = 3, kAsterisksColumn = 6, kTitleColumn = 11;
constexpr std::int16_t kChoiceColumn = 10;
constexpr std::int16_t kAboutRow = 7, kTuneRow = 10, kExitRow = 13;
constexpr std::int16_t kPromptRow = 20, kPromptColumn = 6;

}  // namespace

Tuner::Step Tuner::MainMenu() {
  // AboutScreen returns to this step, so the mode and the cleared screen are set again on each
  // entry and nothing of the other screen's box remains.
  At(1000); display_.SetScreenMode(Display::kGraphicsMode);
  At(1010); display_.ClearScreen();
  At(1020); display_.PlotPoint(kFrameX, kFrameY);
  CheckAfter(1020);
  At(1030); display_.DrawMacro(kFrameMacro);
  At(1040); display_.PlotPoint(kTitleRuleX, kTitleRuleY);
  CheckAfter(1040);
  At(1050); display_.DrawMacro(kTitleRuleMacro);
  At(1060); display_.LocateCursor(kTitleRow, kAsterisksColumn);
  At(1070); display_.SetColors(kLightRed, kBlack);
  At(1080); display_.PrintText(kAsterisks, true);
  At(1090); display_.LocateCursor(kTitleRow, kTitleColumn);
  At(1100); display_.SetColors(kYellow, kBlack);
  At(1110); display_.PrintText(kTitle, true);
  At(1120); display_.LocateCursor(kAboutRow, kChoiceColumn);
  At(1130); display_.SetColors(kWhite, kBlack);
  At(1140); display_.PrintText(kAboutChoice, true);
  At(1150); display_.LocateCursor(kTuneRow, kChoiceColumn);
  At(1160); display_.PrintText(kTuneChoice, true);
  At(1170); display_.LocateCursor(kExitRow, kChoiceColumn);
  At(1180); display_.PrintText(kExitChoice, true);
  // The prompt is a step of its own, so that an unknown key asks again without redrawing the menu.
  return Step::MainPrompt;
}

Tuner::Step Tuner::MainPrompt() {
  At(2000); display_.LocateCursor(kPromptRow, kPromptColumn);
  At(2010); display_.SetColors(kLightBlue, kBlack);
  At(2020); display_.PrintText(kMainPromptText, false);
  // Takes a single key, so the choice needs no Enter.
  At(2030); KeyText = s_.keys.ReadKeys(1);
  // The choice is kept in single precision; 1, 2 and 3 are exact there, so the equality tests
  // below are reliable.
  At(2040); MenuChoice = s_.lifecycle.StoreSingle(ParseNumber(KeyText));
  CheckAfter(2040);
  if (MenuChoiceIs(1, 2050)) return Step::AboutScreen;
  if (MenuChoiceIs(2, 2060)) return Step::TuningScreen;
  if (MenuChoiceIs(3, 2070)) {
    // Run's loop has no exit, so choice 3 ends the program from here through the lifecycle.
    At(2080); s_.lifecycle.EndProgram();
  }
  return Step::MainPrompt;
}

}  // namespace hm
