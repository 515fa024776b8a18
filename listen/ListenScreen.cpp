// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenScreen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/Colours.hpp"
#include "common/Rounding.hpp"

namespace hm {
namespace {

using namespace colours;

// The program counters of the screen's call sites (a run-time error names
// the part being drawn): the whole screen, a reading, the needle.
constexpr std::uint32_t kDrawCounter = 10000;
constexpr std::uint32_t kReadingCounter = 11000;
constexpr std::uint32_t kNeedleCounter = 11500;

// The frame and the title rule, as the main menu draws its own, across the screen.
constexpr double kFrameX = 630, kFrameY = 340;
// From the lower right corner at (630, 340) this goes left to x = 10, up to y = 20, and back round
// to the start.
constexpr std::string_view kFrameMacro = "l620;u320;r620;d320;";
constexpr double kTitleRuleX = 630, kTitleRuleY = 45;
constexpr std::string_view kTitleRuleMacro = "l620;";
constexpr std::string_view kAsterisks =
    "***                                                                ***";
constexpr std::string_view kTitle = "Harmonimeter 2.1: listening tuner";
constexpr std::int16_t kTitleRow = 3, kAsterisksColumn = 6, kTitleColumn = 24;

constexpr std::int16_t kSettingsRow = 5, kTargetsRow = 6, kLeftColumn = 5;

// The strings' box (x 28-212, y 92-188) and the heard note's (x 228-620, y 92-188).
constexpr std::string_view kStringsBoxMacro = "c15bm28,92r184d96l184u96";
constexpr std::string_view kHeardBoxMacro = "c15bm228,92r392d96l392u96";
constexpr std::int16_t kFirstStringRow = 8, kStringColumn = 6;
constexpr std::int16_t kNoteRow = 8, kFrequencyRow = 10, kDeviationRow = 12;
constexpr std::int16_t kLabelColumn = 31, kValueColumn = 43;
// Room for the longest usual note text: "A#2 (string 5), target 116.54 Hz" has 32 characters.
// Columns 43 to 76 end at x = 607, inside the box's right edge at 620.
constexpr std::size_t kValueWidth = 34;

constexpr std::int16_t kStatusRow = 15;
constexpr std::size_t kStatusWidth = 60;
constexpr std::string_view kNothingHeard = "Nothing steady heard: play one string";

// The scale's labels under its line, each centred on its mark.
struct ScaleLabel {
  std::int16_t column;
  std::string_view text;
};
constexpr std::int16_t kScaleLabelRow = 20;
// Columns are 8 pixels wide and count from 1. "-50" in columns 15 to 17 covers x = 112 to 135,
// centred on its mark at x = 124. A change to the scale's middle or its pixels per cent means
// working these columns out again.
constexpr ScaleLabel kScaleLabels[] = {
    {15, "-50"}, {35, "-10"}, {41, "0"}, {45, "+10"}, {65, "+50"}, {69, "cents"}};
constexpr int kTickEveryCents = 10;
constexpr int kTickLength = 4, kLongTickLength = 6;  // at 0 and at the ends

constexpr std::int16_t kHelpRow = 23;
constexpr std::string_view kHelpText = "Keys 1-6: sound a string's target      Esc or Q: end";

// format must take exactly one double. Text beyond 63 characters is cut.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The macro that draws one line in colour from (x, y), length pixels on in
// direction ("r" right, "d" down): "c14bm323,222d30".
std::string LineMacro(int colour, int x, int y, char direction, int length) {
  char macro[64];
  std::snprintf(macro, sizeof macro, "c%dbm%d,%d%c%d", colour, x, y, direction, length);
  return macro;
}

// Does not limit cents, so callers keep within the scale. For 3.93 cents, 15.72 pixels round to 16
// and the result is 340.
int ScaleX(double cents) { return ListenScreen::kScaleMiddleX + static_cast<int>(RoundHalfEven(cents * ListenScreen::kPixelsPerCent)); }

}  // namespace

// Limiting comes before scaling, so a reading of +70 cents rests at the scale's end, x = 524, and
// the needle never leaves the scale.
int ListenScreen::NeedleX(double cents) {
  return ScaleX(std::clamp(cents, -static_cast<double>(kScaleCents), static_cast<double>(kScaleCents)));
}

// The bounds belong to the inner band: exactly 2 cents is still light green, exactly 10 still
// yellow. Flat and sharp are treated alike.
std::int16_t ListenScreen::NeedleColour(double cents) {
  if (std::abs(cents) <= kInTuneCents) return kLightGreen;
  if (std::abs(cents) <= kNearCents) return kYellow;
  return kLightRed;
}

std::string ListenScreen::CentsText(double cents) {
  std::string text = Format("%+.1f", cents);
  // A small negative deviation such as -0.04 rounds to "-0.0"; it is shown with a plus so that the
  // sign does not flicker around zero.
  if (text == "-0.0") text = "+0.0";
  return text + " cents";
}

ListenScreen::ListenScreen(Display& display, Lifecycle& lifecycle, const ListenTargets& targets,
                           ListenScreenLabels labels)
    : display_(display), lifecycle_(lifecycle), targets_(targets), labels_(std::move(labels)) {}

void ListenScreen::Draw() {
  lifecycle_.At(kDrawCounter);
  display_.SetScreenMode(Display::kGraphicsMode);
  display_.ClearScreen();
  DrawFrame();
  DrawStrings();
  PrintAt(kNoteRow, kLabelColumn, kWhite, "Note");
  PrintAt(kFrequencyRow, kLabelColumn, kWhite, "Frequency");
  PrintAt(kDeviationRow, kLabelColumn, kWhite, "Deviation");
  DrawScale();
  PrintAt(kHelpRow, kLeftColumn, kLightBlue, std::string(kHelpText));
  // The cleared screen has no lit string, no values and no needle, which is what a fresh Shown
  // records. Without this, a second Draw would compare with the old picture and leave out fields
  // that the clearing wiped. Show then has only the status line to print.
  shown_ = Shown{};
  Show(std::nullopt);
}

void ListenScreen::DrawFrame() {
  // The frame macro holds only relative moves, so the point plotted here sets where it starts.
  display_.PlotPoint(kFrameX, kFrameY);
  display_.DrawMacro(kFrameMacro);
  display_.PlotPoint(kTitleRuleX, kTitleRuleY);
  display_.DrawMacro(kTitleRuleMacro);
  // The asterisks go first: the blanks between them would otherwise wipe out the title, which
  // stands in that gap.
  PrintAt(kTitleRow, kAsterisksColumn, kLightRed, std::string(kAsterisks));
  PrintAt(kTitleRow, kTitleColumn, kYellow, std::string(kTitle));
  const std::string mode = labels_.chromatic ? "nearest note of the scale" : "nearest string";
  std::string settings = "Tuning: ";
  settings += labels_.tuningName;
  settings += "    Shows: ";
  settings += mode;
  PrintAt(kSettingsRow, kLeftColumn, kWhite, settings);
  const std::string targets = targets_.EqualTempered()
                                  ? Format("Targets: equal temperament, A4 = %.2f Hz", targets_.A4())
                                  : std::string("Targets: the tuner's own notes, an octave down");
  PrintAt(kTargetsRow, kLeftColumn, kWhite, targets);
}

void ListenScreen::DrawStrings() {
  display_.DrawMacro(kStringsBoxMacro);
  display_.DrawMacro(kHeardBoxMacro);
  for (int i = 0; i < static_cast<int>(targets_.Strings().size()); ++i) DrawString(i, false);
}

// Lighting changes only the colour. The label is the same text in the same place, so printing it
// again covers the old one without clearing.
void ListenScreen::DrawString(int index, bool lit) {
  const ListenTarget& target = targets_.Strings()[static_cast<std::size_t>(index)];
  char label[48];
  std::snprintf(label, sizeof label, "%d  %-4s %7.2f Hz", index + 1, target.name.c_str(), target.hz);
  PrintAt(static_cast<std::int16_t>(kFirstStringRow + index), kStringColumn, lit ? kLightMagenta : kYellow, label);
}

void ListenScreen::DrawScale() {
  // The line in three bands: light red, yellow within +-10 cents, light green within +-2.
  const auto band = [&](std::int16_t colour, double cents) {
    // For 10 cents the band runs from x = 284 to 364.
    const int from = ScaleX(-cents), to = ScaleX(cents);
    for (int y = kScaleLineY; y < kScaleLineY + kScaleLineThickness; ++y)
      display_.DrawMacro(LineMacro(colour, from, y, 'r', to - from));
  };
  // Widest first: each narrower band is painted over the middle of the one before, so another
  // order would hide the inner bands.
  band(kLightRed, kScaleCents);
  band(kYellow, kNearCents);
  band(kLightGreen, kInTuneCents);
  for (int cents = -kScaleCents; cents <= kScaleCents; cents += kTickEveryCents) {
    const int length = (cents == 0 || std::abs(cents) == kScaleCents) ? kLongTickLength : kTickLength;
    // A macro line includes its starting pixel, hence length - 1: a long tick of 6 pixels starts
    // just under the scale's line at y = 257 and ends at 262.
    display_.DrawMacro(LineMacro(kWhite, ScaleX(cents), kScaleLineY + kScaleLineThickness, 'd', length - 1));
  }
  for (const ScaleLabel& label : kScaleLabels) PrintAt(kScaleLabelRow, label.column, kWhite, std::string(label.text));
}

// Also erases, when given black. The needle ends at y = 252 and the scale's line begins at 254, so
// erasing does not touch the scale.
void ListenScreen::DrawNeedle(int x, std::int16_t colour) {
  lifecycle_.At(kNeedleCounter);
  for (int column = x - 1; column <= x + 1; ++column)
    display_.DrawMacro(LineMacro(colour, column, kNeedleTop, 'd', kNeedleBottom - kNeedleTop));
}

std::string ListenScreen::NoteText(const HeardNote& heard) const {
  std::string text = heard.target.name;
  // stringIndex is -1 for a note that is not one of the open strings; the string is then left out.
  // The index counts from 0, so index 4 reads "(string 5)". The sum becomes a double, as Format
  // needs.
  if (heard.target.stringIndex >= 0) text += Format(" (string %.0f)", heard.target.stringIndex + 1);
  return text + Format(", target %.2f Hz", heard.target.hz);
}

// Builds the full state the screen should have, compares it field by field with shown_, and draws
// only the differences. This runs for each reading, so an unchanged reading draws nothing.
void ListenScreen::Show(const std::optional<HeardNote>& heard) {
  lifecycle_.At(kReadingCounter);
  Shown next;
  if (heard) {
    next.litString = heard->target.stringIndex;
    next.note = NoteText(*heard);
    next.frequency = Format("%.2f Hz", heard->hz);
    next.deviation = CentsText(heard->cents);
    next.needleX = NeedleX(heard->cents);
    next.needleColour = NeedleColour(heard->cents);
  } else {
    // The other fields keep their defaults: empty texts blank the value fields, and needleX at -1
    // removes the needle.
    next.status = std::string(kNothingHeard);
  }

  if (next.litString != shown_.litString) {
    // The old string goes back to its plain colour before the new one is lit; -1 on either side
    // means there is none to draw.
    if (shown_.litString >= 0) DrawString(shown_.litString, false);
    if (next.litString >= 0) DrawString(next.litString, true);
  }
  if (next.note != shown_.note) PrintField(kNoteRow, next.note);
  if (next.frequency != shown_.frequency) PrintField(kFrequencyRow, next.frequency);
  if (next.deviation != shown_.deviation) PrintField(kDeviationRow, next.deviation);
  if (next.status != shown_.status) {
    std::string status = next.status;
    // Padding makes an empty status wipe the old message once a note is heard.
    status.resize(kStatusWidth, ' ');
    PrintAt(kStatusRow, kLeftColumn, kWhite, status);
  }
  // The colour can change while the column does not: 2.0 and 2.1 cents both give x = 332, but the
  // first is light green and the second yellow.
  if (next.needleX != shown_.needleX || next.needleColour != shown_.needleColour) {
    // Erase before drawing: needles are 3 pixels wide, so after a move of 1 pixel, erasing last
    // would blank two columns of the new needle.
    if (shown_.needleX >= 0) DrawNeedle(shown_.needleX, kBlack);
    if (next.needleX >= 0) DrawNeedle(next.needleX, next.needleColour);
  }
  // Must come last, since the comparisons above need the old state and next is emptied by the
  // move.
  shown_ = std::move(next);
}

void ListenScreen::PrintAt(std::int16_t row, std::int16_t column, std::int16_t colour, const std::string& text) {
  display_.LocateCursor(row, column);
  display_.SetColors(colour, std::nullopt);
  display_.PrintText(text, false);
}

// Text longer than the field is cut to 34 characters, so it cannot run over the box's edge. Empty
// text gives a field of blanks.
void ListenScreen::PrintField(std::int16_t row, const std::string& text) {
  std::string padded = text;
  padded.resize(kValueWidth, ' ');
  PrintAt(row, kValueColumn, kYellow, padded);
}

}  // namespace hm
