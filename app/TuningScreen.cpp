// SPDX-License-Identifier: GPL-2.0-or-later
// The tuning screen: the guitar neck with frets, strings, dots and pegs, the
// string menu and its prompt; a string lights while its reference note sounds.

#include "app/StringTable.hpp"
#include "app/Colours.hpp"
#include "app/Tuner.hpp"
#include "input/ParseNumber.hpp"

namespace hm {
namespace {

using namespace colours;

// Draws the tuning screen once, then serves its prompt one key at a time. TuningScreen paints the
// neck, strings and menu and passes control to TuningPrompt, which returns itself as the next step
// until the exit key leads to MainMenu. A chosen string goes through SelectionCycle, which lights
// it and plays its note. In hold mode the string stays lit, and heldString_ carries it to the next
// prompt, where EndHeldString releases it.
constexpr double kNeckX = 50, kNeckY = 320;
// A closed outline from (50, 320): up to (50, 78), diagonally to (118, 10), down to (118, 320) and
// back left to the start.
constexpr std::string_view kNeckMacro = "u242;e68;d310;l68;";
constexpr double kFretsX = 50, kFretsY = 77;
// One unbroken stroke that zigzags between the neck's edges at x 50 and 118; its downward moves,
// 50 to 20, are the narrowing gaps between frets.
constexpr std::string_view kFretsMacro = "r68;d50;l68;d40;r68;d35;l68;d30;r68;d25;l68;d20;r68;";
constexpr std::string_view kMoreFretsMacro = "d15;l68;d15;r68;";  // continues from (118, 277)

struct Centre {
  double x, y;
};
constexpr double kDotRadius = 4;
constexpr std::array<Centre, 4> kDots = {{{85, 185}, {85, 245}, {85, 285}, {85, 313}}};
constexpr double kPegRadius = 6;
constexpr std::array<Centre, 6> kPegs = {{{55, 67}, {65, 57}, {75, 47}, {85, 37}, {95, 27}, {105, 17}}};

constexpr double kMenuBoxX = 200, kMenuBoxY = 50;
constexpr std::string_view kMenuBoxMacro = "c15r200;d193;l200;u193;";
constexpr std::int16_t kMenuColumn = 27;
constexpr std::int16_t kExitRow = 17;
constexpr std::string_view kExitText = "7. Exit to main menu";
constexpr double kPromptBoxX = 200, kPromptBoxY = 290;
constexpr std::string_view kPromptBoxMacro = "r305;d20;l305;u20;";

constexpr std::int16_t kPromptRow = 22;
constexpr std::string_view kTuningPromptText = "Enter the string you wish to tune?";
constexpr float kExitKey = 7;
constexpr const char* kBackgroundMusic = "MB";  // a held note: PlayMacro returns at once


}  // namespace

Tuner::Step Tuner::TuningScreen() {
  At(4000); display_.ClearScreen();
  At(4010); display_.SetScreenMode(Display::kGraphicsMode);
  // The macros move relative to the last point, so each figure needs its PlotPoint first.
  At(4020); display_.PlotPoint(kNeckX, kNeckY);
  CheckAfter(4020);
  At(4030); display_.DrawMacro(kNeckMacro);
  At(4040); display_.PlotPoint(kFretsX, kFretsY);
  CheckAfter(4040);
  At(4050); display_.DrawMacro(kFretsMacro);
  At(4060); display_.DrawMacro(kMoreFretsMacro);
  // The strings in their resting colour, from string 6 to string 1.
  std::uint32_t programCounter = 4070;
  // The counter runs on through the next two loops: six strings take it from 4070 to 4190, four
  // dots to 4230 and six pegs to 4290, the fixed number that follows. Changing the length of one
  // of these tables shifts the numbers after it or makes them collide.
  for (auto entry = kStringTable.rbegin(); entry != kStringTable.rend(); ++entry, programCounter += 20) {
    At(programCounter); display_.PlotPoint(entry->lineX, kStringStartY);
    CheckAfter(programCounter);
    At(programCounter + 10); display_.DrawMacro(StringLineMacro(*entry, kYellow));
  }
  for (const Centre& dot : kDots) {
    At(programCounter); display_.DrawCircle(dot.x, dot.y, kDotRadius);
    CheckAfter(programCounter);
    programCounter += 10;
  }
  for (const Centre& peg : kPegs) {
    At(programCounter); display_.DrawCircle(peg.x, peg.y, kPegRadius);
    CheckAfter(programCounter);
    programCounter += 10;
  }
  At(4290); display_.PlotPoint(kMenuBoxX, kMenuBoxY);
  CheckAfter(4290);
  At(4300); display_.DrawMacro(kMenuBoxMacro);
  At(4310); display_.SetColors(kYellow, kBlack);
  // Six labels at two calls each use 4320 to 4430, just below the exit line's 4440.
  programCounter = 4320;
  for (std::size_t i = 0; i < kStringTable.size(); ++i) {
    At(programCounter); display_.LocateCursor(kStringTable[i].menuRow, kMenuColumn);
    At(programCounter + 10); display_.PrintText(labels_[i], true);
    programCounter += 20;
  }
  At(4440); display_.LocateCursor(kExitRow, kMenuColumn);
  At(4450); display_.PrintText(kExitText, true);
  At(4460); display_.PlotPoint(kPromptBoxX, kPromptBoxY);
  CheckAfter(4460);
  At(4470); display_.DrawMacro(kPromptBoxMacro);
  return Step::TuningPrompt;
}

Tuner::Step Tuner::TuningPrompt() {
  At(5000); display_.SetColors(kRed, kBlack);
  At(5010); display_.LocateCursor(kPromptRow, kMenuColumn);
  At(5020); display_.PrintText(kTuningPromptText, false);
  At(5030); KeyText = s_.keys.ReadKeys(1);
  // Runs after the wait and before the key is judged, so a held note sounds until a key comes, and
  // any key ends it, even exit or one that selects nothing.
  EndHeldString();
  At(5040); MenuChoice = s_.lifecycle.StoreSingle(ParseNumber(KeyText));
  CheckAfter(5040);
  std::uint32_t programCounter = 5050;
  for (std::size_t i = 0; i < kStringTable.size(); ++i, programCounter += 10) {
    if (MenuChoiceIs(static_cast<float>(kStringTable[i].key), programCounter)) {
      SelectionCycle(static_cast<int>(i));
      // Goes back to the prompt and not to TuningScreen, so the picture stays and only the prompt
      // is written again.
      return Step::TuningPrompt;
    }
  }
  if (MenuChoiceIs(kExitKey, 5110)) return Step::MainMenu;
  // A key that selects nothing redraws string 1 in its resting colour.
  const StringEntry& first = kStringTable.front();
  At(5120); display_.PlotPoint(first.lineX, kStringStartY);
  CheckAfter(5120);
  At(5130); display_.DrawMacro(StringLineMacro(first, kYellow));
  return Step::TuningPrompt;
}

// Expects an index into kStringTable, 0 for string 1. The third string has index 2, so its calls
// are numbered from 6200; offsets 50 to 70 belong to EndHeldString.
void Tuner::SelectionCycle(int stringIndex) {
  const StringEntry& entry = kStringTable[static_cast<std::size_t>(stringIndex)];
  const std::uint32_t base = 6000 + 100 * static_cast<std::uint32_t>(stringIndex);
  At(base); display_.PlotPoint(entry.lineX, kStringStartY);
  CheckAfter(base);
  At(base + 10); display_.DrawMacro(StringLineMacro(entry, kLightMagenta));
  if (s_.settings.hold) {
    // The note sounds in the background, renewed, until the next key.
    At(base + 20); s_.music.PlayMacro(std::string(kBackgroundMusic) + noteMacros_[static_cast<std::size_t>(stringIndex)]);
    // Set once the macro has been accepted; the line keeps its lit colour, and EndHeldString
    // restores it.
    heldString_ = stringIndex;
    return;
  }
  // The resting colour is drawn only after PlayMacro returns, so this order decides how long the
  // string stays lit.
  At(base + 20); s_.music.PlayMacro(noteMacros_[static_cast<std::size_t>(stringIndex)]);
  At(base + 30); display_.PlotPoint(entry.lineX, kStringStartY);
  CheckAfter(base + 30);
  At(base + 40); display_.DrawMacro(StringLineMacro(entry, kYellow));
}

void Tuner::EndHeldString() {
  if (heldString_ < 0) return;
  const StringEntry& entry = kStringTable[static_cast<std::size_t>(heldString_)];
  const std::uint32_t base = 6000 + 100 * static_cast<std::uint32_t>(heldString_);
  // Cleared before the calls below, so the string no longer counts as held even if one of them
  // throws.
  heldString_ = -1;
  At(base + 50); s_.toneOutput.EndHeldNote();
  At(base + 60); display_.PlotPoint(entry.lineX, kStringStartY);
  CheckAfter(base + 60);
  At(base + 70); display_.DrawMacro(StringLineMacro(entry, kYellow));
}

}  // namespace hm
