// SPDX-License-Identifier: GPL-2.0-or-later
// The About screen: a box beside the main menu with what the program is and whom
// to write to, then one typed line to return to the menu.

#include "app/Colours.hpp"
#include "app/Tuner.hpp"

namespace hm {
namespace {

using namespace colours;

constexpr double kBoxX = 350, kBoxY = 250;
constexpr std::string_view kBoxMacro = "r250;u200;l250;d200;";

constexpr std::int16_t kTextColumn = 46;
constexpr std::int16_t kContactColumn = 52;
constexpr std::int16_t kFirstContactRow = 13;
constexpr std::int16_t kReturnRow = 20;

constexpr std::array<std::string_view, 7> kAboutTexts = {
    "HM 2.1 is a very easy to use",  // row 5
    "Harmonimeter for any guitar.",
    "Tuning your guitar is self-",
    "explanitory. Just type 2 at",
    "the main menu.",
    "If you find this program ",
    "useful write to:",              // row 11
};
constexpr std::int16_t kFirstAboutRow = 5;
constexpr std::string_view kReturnText = "Hit enter to return to menu";


}  // namespace

Tuner::Step Tuner::AboutScreen() {
  At(3000); display_.PlotPoint(kBoxX, kBoxY);
  CheckAfter(3000);
  At(3010); display_.DrawMacro(kBoxMacro);
  At(3020); display_.LocateCursor(kFirstAboutRow, kTextColumn);
  At(3030); display_.SetColors(kYellow, kBlack);
  At(3040); display_.PrintText(kAboutTexts[0], true);
  // Rows 6-11: the rest of the yellow texts, one statement each.
  std::uint32_t programCounter = 3050;
  for (std::size_t i = 1; i < kAboutTexts.size(); ++i, programCounter += 20) {
    At(programCounter); display_.LocateCursor(static_cast<std::int16_t>(kFirstAboutRow + i), kTextColumn);
    At(programCounter + 10); display_.PrintText(kAboutTexts[i], true);
  }
  At(3170); display_.LocateCursor(kFirstContactRow, kContactColumn);
  At(3180); display_.SetColors(kWhite, kBlack);
  At(3190); display_.PrintText(s_.contactLines[0], true);
  programCounter = 3200;
  for (std::size_t i = 1; i < s_.contactLines.size(); ++i, programCounter += 20) {
    At(programCounter); display_.LocateCursor(static_cast<std::int16_t>(kFirstContactRow + i), kContactColumn);
    At(programCounter + 10); display_.PrintText(s_.contactLines[i], true);
  }
  At(3260); display_.LocateCursor(kReturnRow, kTextColumn);
  At(3270); display_.SetColors(kYellow, kBlack);
  At(3280); display_.PrintText(kReturnText, false);
  At(3290); MenuChoice = s_.lifecycle.StoreSingle(s_.lineInput.InputNumbers({.prompt = "", .questionMark = true, .endLine = true, .itemCount = 1}).front());
  CheckAfter(3290);
  return Step::MainMenu;
}

}  // namespace hm
