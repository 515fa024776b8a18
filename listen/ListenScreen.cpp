// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenScreen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/Colours.hpp"
#include "listen/ListenKeys.hpp"
#include "common/Rounding.hpp"

namespace hm {
namespace {

using namespace colours;

constexpr std::int16_t kDarkGrey = 8;

// The program counters of the screen's call sites (a run-time error names
// the part being drawn): the whole screen, a reading, the needle.
constexpr std::uint32_t kDrawCounter = 10000;
constexpr std::uint32_t kReadingCounter = 11000;
constexpr std::uint32_t kNeedleCounter = 11500;

constexpr std::string_view kTitle = "Harmonimeter 2.1: listening tuner";
constexpr std::string_view kHint = "? or F1: keys   Q: end";
constexpr int kTitleRow = 1, kChoicesRow = 2, kPitchRow = 3, kLeftColumn = 3, kRightColumn = 50, kHintColumn = 57;
constexpr int kRuleY = 45;

// The strings' box and the heard note's, around rows 5-12.
constexpr int kBoxTop = 51, kBoxBottom = 172;
constexpr int kStringsBoxLeft = 18, kStringsBoxRight = 182;
constexpr int kHeardBoxLeft = 198, kHeardBoxRight = 628;
constexpr int kNoteRow = 6, kFrequencyRow = 8, kDeviationRow = 10, kStatusRow = 12;
constexpr int kLabelColumn = 27, kValueColumn = 39;
constexpr std::size_t kValueWidth = 36, kStatusWidth = 46;
constexpr std::string_view kNothingHeard = "Nothing steady heard: play one string";

constexpr int kStrobeRow = 14, kNeedleRow = 16, kHistoryRow = 19;
constexpr int kStrobeWordColumn = 26;
constexpr std::size_t kStrobeWordWidth = 32;

// The scale's labels under its line, each centred on its mark.
struct Label {
  int row, column;
  std::string_view text;
};
constexpr int kScaleLabelRow = 18;
constexpr Label kScaleLabels[] = {{kScaleLabelRow, 15, "-50"}, {kScaleLabelRow, 35, "-10"}, {kScaleLabelRow, 41, "0"},
                                  {kScaleLabelRow, 45, "+10"}, {kScaleLabelRow, 65, "+50"}, {kScaleLabelRow, 69, "cents"}};
constexpr int kTickEveryCents = 10, kTickLength = 4;
// The history's labels beside its rows for +30, 0 and -30 cents.
constexpr Label kHistoryLabels[] = {{20, 12, "+30"}, {22, 14, "0"}, {24, 12, "-30"}};
constexpr int kGridCents[] = {-30, -10, 10, 30};

// The lower part, where the key help and a fault are shown.
constexpr int kLowerTop = 174, kLowerRow = 14;
constexpr std::size_t kFaultWidth = 70;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

int ScaleX(double cents) {
  return ListenScreen::kScaleMiddleX + static_cast<int>(RoundHalfEven(cents * ListenScreen::kPixelsPerCent));
}

constexpr int kBandRight = ListenScreen::kBandLeft + ListenScreen::kBandWidth - 1;
constexpr int kStrobeBottom = ListenScreen::kStrobeTop + ListenScreen::kStrobeHeight - 1;
constexpr int kHistoryTop = ListenScreen::kHistoryZeroY - ListenScreen::kHistoryCents;
constexpr int kHistoryBottom = ListenScreen::kHistoryZeroY + ListenScreen::kHistoryCents;

std::string ViewText(ListenView view) {
  switch (view) {
    case ListenView::Both: return "View: needle and strobe";
    case ListenView::Strobe: return "View: strobe";
    case ListenView::Needle: return "View: needle";
  }
  return {};
}

// The words of text in lines of at most width characters.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    start = end + 1;
  }
  return lines;
}

}  // namespace

int ListenScreen::NeedleX(double cents) {
  return ScaleX(std::clamp(cents, -static_cast<double>(kScaleCents), static_cast<double>(kScaleCents)));
}

std::int16_t ListenScreen::NeedleColour(double cents) {
  if (std::abs(cents) <= kInTuneCents) return kLightGreen;
  if (std::abs(cents) <= kNearCents) return kYellow;
  return kLightRed;
}

int ListenScreen::HistoryY(double cents) {
  const double clipped = std::clamp(cents, -static_cast<double>(kHistoryCents), static_cast<double>(kHistoryCents));
  return kHistoryZeroY - static_cast<int>(RoundHalfEven(clipped));
}

std::string ListenScreen::CentsText(double cents) {
  std::string text = Format("%+.1f", cents);
  if (text == "-0.0") text = "+0.0";
  return text + " cents";
}

std::string ListenScreen::PitchText(const ListenTargets& targets) {
  if (targets.EqualTempered()) return Format("Pitch: equal temperament, A4 = %.1f Hz", targets.A4());
  return "Pitch: the tuner's own notes, an octave down";
}

ListenScreen::ListenScreen(Display& display, Lifecycle& lifecycle, const ListenTargets& targets,
                           ListenScreenLabels labels)
    : display_(display), lifecycle_(lifecycle), targets_(&targets), labels_(std::move(labels)) {}

void ListenScreen::SetChoices(const ListenTargets& targets, ListenScreenLabels labels) {
  targets_ = &targets;
  labels_ = std::move(labels);
  Draw();
}

void ListenScreen::Draw() {
  lifecycle_.At(kDrawCounter);
  display_.SetScreenMode(Display::kGraphicsMode);
  display_.ClearScreen();
  DrawTitle();
  DrawStrings();
  PrintAt(kNoteRow, kLabelColumn, kWhite, "Note");
  PrintAt(kFrequencyRow, kLabelColumn, kWhite, "Frequency");
  PrintAt(kDeviationRow, kLabelColumn, kWhite, "Deviation");
  shown_ = Shown{};
  if (help_) {
    DrawHelp();
    return;
  }
  PrintAt(kStrobeRow, kLeftColumn, kWhite, "Strobe");
  PrintAt(kNeedleRow, kLeftColumn, kWhite, "Needle");
  PrintAt(kHistoryRow, kLeftColumn, kWhite, "History, 4 s");
  Box(kBandLeft - 2, kStrobeTop - 2, kBandRight + 2, kStrobeBottom + 2, kDarkGrey);
  Box(kBandLeft - 2, kHistoryTop - 2, kBandRight + 2, kHistoryBottom + 2, kDarkGrey);
  for (const Label& label : kHistoryLabels) PrintAt(label.row, label.column, kWhite, std::string(label.text));
  DrawScale();
  DrawHistory();
  // What is shown of the last reading comes back with the next one.
  shown_.status = std::string(kNothingHeard);
  PrintField(kStatusRow, kLabelColumn, kStatusWidth, kWhite, shown_.status);
  if (ShowsStrobe()) DrawStrobe();
}

void ListenScreen::DrawTitle() {
  PrintAt(kTitleRow, kLeftColumn, kYellow, std::string(kTitle));
  PrintAt(kTitleRow, kHintColumn, kLightBlue, std::string(kHint));
  std::string tuning = "Tuning: " + labels_.tuningName + " (" + std::to_string(targets_->Strings().size()) + " strings)";
  PrintAt(kChoicesRow, kLeftColumn, kWhite, tuning);
  PrintAt(kChoicesRow, kRightColumn, kWhite, labels_.chromatic ? "Shows: nearest note" : "Shows: nearest string");
  PrintAt(kPitchRow, kLeftColumn, kWhite, PitchText(*targets_));
  PrintAt(kPitchRow, kRightColumn, kWhite, ViewText(labels_.view));
  display_.DrawLine(8, kRuleY, 631, kRuleY, kWhite);
}

void ListenScreen::DrawStrings() {
  Box(kStringsBoxLeft, kBoxTop, kStringsBoxRight, kBoxBottom, kWhite);
  Box(kHeardBoxLeft, kBoxTop, kHeardBoxRight, kBoxBottom, kWhite);
  for (int i = 0; i < static_cast<int>(targets_->Strings().size()); ++i) DrawString(i, false);
}

void ListenScreen::DrawString(int index, bool lit) {
  const ListenTarget& target = targets_->Strings()[static_cast<std::size_t>(index)];
  char label[48];
  std::snprintf(label, sizeof label, "%d  %-4s %7.2f Hz", index + 1, target.name.c_str(), target.hz);
  PrintAt(kFirstStringRow + index, kStringColumn, lit ? kLightMagenta : kYellow, label);
}

void ListenScreen::DrawScale() {
  // The line in three bands: light red, yellow within +-10 cents, light green within +-2.
  const auto band = [&](std::int16_t colour, double cents) {
    for (int y = kScaleLineY; y < kScaleLineY + kScaleLineThickness; ++y)
      display_.DrawLine(static_cast<std::int16_t>(ScaleX(-cents)), static_cast<std::int16_t>(y),
                        static_cast<std::int16_t>(ScaleX(cents)), static_cast<std::int16_t>(y),
                        static_cast<std::uint8_t>(colour));
  };
  band(kLightRed, kScaleCents);
  band(kYellow, kNearCents);
  band(kLightGreen, kInTuneCents);
  const int tickTop = kScaleLineY + kScaleLineThickness;
  for (int cents = -kScaleCents; cents <= kScaleCents; cents += kTickEveryCents) {
    const auto x = static_cast<std::int16_t>(ScaleX(cents));
    display_.DrawLine(x, static_cast<std::int16_t>(tickTop), x, static_cast<std::int16_t>(tickTop + kTickLength - 1), kWhite);
  }
  for (const Label& label : kScaleLabels) PrintAt(label.row, label.column, kWhite, std::string(label.text));
}

void ListenScreen::DrawNeedle(int x, std::int16_t colour) {
  lifecycle_.At(kNeedleCounter);
  for (int column = x - 1; column <= x + 1; ++column)
    display_.DrawLine(static_cast<std::int16_t>(column), kNeedleTop, static_cast<std::int16_t>(column), kNeedleBottom,
                      static_cast<std::uint8_t>(colour));
}

void ListenScreen::DrawStrobe() {
  const ListenStrobe::Shows what = strobe_.What();
  if (what == ListenStrobe::Shows::Flat || what == ListenStrobe::Shows::Sharp) {
    Blank(kBandLeft, kStrobeTop, kBandRight, kStrobeBottom);
    const std::string word = what == ListenStrobe::Shows::Flat ? "FLAT" : "SHARP";
    PrintField(kStrobeRow, kStrobeWordColumn, kStrobeWordWidth, kLightRed,
               word + ": beyond " + Format("%.0f", ListenStrobe::kLimitCents) + " cents");
  } else {
    // Light bars from band-left + offset, every period, half a period wide.
    const int offset = strobe_.Offset();
    constexpr int kPeriod = ListenStrobe::kPeriodPixels;
    for (int x = kBandLeft; x <= kBandRight; ++x) {
      const int phase = ((x - kBandLeft - offset) % kPeriod + kPeriod) % kPeriod;
      display_.DrawLine(static_cast<std::int16_t>(x), kStrobeTop, static_cast<std::int16_t>(x), kStrobeBottom,
                        phase < kPeriod / 2 ? kWhite : kDarkGrey);
    }
  }
  shown_.strobe = what;
  shown_.strobeOffset = strobe_.Offset();
}

void ListenScreen::DrawHistory() {
  Blank(kBandLeft, kHistoryTop, kBandRight, kHistoryBottom);
  for (int x = kBandLeft; x <= kBandRight; x += 2) display_.SetPixel(static_cast<std::int16_t>(x), kHistoryZeroY, kDarkGrey);
  for (const int cents : kGridCents)
    for (int x = kBandLeft; x <= kBandRight; x += 8)
      display_.SetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(HistoryY(cents)), kDarkGrey);
  std::optional<int> previousY;
  const std::size_t count = history_.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto x = static_cast<std::int16_t>(kBandRight - static_cast<int>(count - 1 - i));
    const std::optional<double> cents = history_.At(i);
    if (!cents) {
      previousY.reset();
      continue;
    }
    const int y = HistoryY(*cents);
    const auto colour = static_cast<std::uint8_t>(NeedleColour(*cents));
    // A step of more than one row is joined by a run in this column, from the
    // row next to the previous reading's to this reading's own.
    const int from = previousY && std::abs(y - *previousY) > 1 ? *previousY + (y > *previousY ? 1 : -1) : y;
    display_.DrawLine(x, static_cast<std::int16_t>(from), x, static_cast<std::int16_t>(y), colour);
    previousY = y;
  }
}

void ListenScreen::DrawHelp() {
  Blank(0, kLowerTop, kPictureWidth - 1, kPictureHeight - 1);
  PrintAt(kLowerRow, kLeftColumn, kYellow, "Keys of the listening tuner");
  int row = kLowerRow + 1;
  for (const ListenKeyRow& key : ListenKeyTable()) {
    PrintAt(row, kLeftColumn + 2, kLightBlue, std::string(key.keys));
    PrintAt(row, kLeftColumn + 16, kWhite, std::string(key.does));
    ++row;
  }
  PrintAt(row + 1, kLeftColumn, kWhite, "? or F1 again: back to the tuner");
}

void ListenScreen::ToggleHelp() {
  help_ = !help_;
  Draw();
}

void ListenScreen::ClearHistory() {
  history_.Clear();
  if (!help_) DrawHistory();
}

void ListenScreen::ShowFault(const std::string& fault, const std::string& after) {
  Blank(0, kLowerTop, kPictureWidth - 1, kPictureHeight - 1);
  int row = kLowerRow + 1;
  for (const std::string& line : Wrap(fault, kFaultWidth)) PrintAt(row++, kLeftColumn, kLightRed, line);
  PrintAt(row + 1, kLeftColumn, kWhite, after);
}

std::string ListenScreen::NoteText(const HeardNote& heard) const {
  std::string text = heard.target.name;
  if (heard.target.stringIndex >= 0) text += Format(" (string %.0f)", heard.target.stringIndex + 1);
  return text + Format(", target %.2f Hz", heard.target.hz);
}

void ListenScreen::Show(double seconds, const std::optional<HeardNote>& heard) {
  lifecycle_.At(kReadingCounter);
  const double step = lastSeconds_ ? seconds - *lastSeconds_ : 0;
  lastSeconds_ = seconds;
  const std::optional<double> cents = heard ? std::optional<double>(heard->cents) : std::nullopt;
  strobe_.Advance(step, cents);
  history_.Add(cents);
  if (help_) return;

  Shown next = shown_;
  next.status.clear();
  next.note.clear();
  next.frequency.clear();
  next.deviation.clear();
  next.litString = -1;
  next.needleX = -1;
  if (heard) {
    next.litString = heard->target.stringIndex;
    next.note = NoteText(*heard);
    next.frequency = Format("%.2f Hz", heard->hz);
    next.deviation = CentsText(heard->cents);
    if (ShowsNeedle()) {
      next.needleX = NeedleX(heard->cents);
      next.needleColour = NeedleColour(heard->cents);
    }
  } else {
    next.status = std::string(kNothingHeard);
  }

  if (next.litString != shown_.litString) {
    if (shown_.litString >= 0) DrawString(shown_.litString, false);
    if (next.litString >= 0) DrawString(next.litString, true);
  }
  if (next.note != shown_.note) PrintField(kNoteRow, kValueColumn, kValueWidth, kYellow, next.note);
  if (next.frequency != shown_.frequency) PrintField(kFrequencyRow, kValueColumn, kValueWidth, kYellow, next.frequency);
  if (next.deviation != shown_.deviation) PrintField(kDeviationRow, kValueColumn, kValueWidth, kYellow, next.deviation);
  if (next.status != shown_.status) PrintField(kStatusRow, kLabelColumn, kStatusWidth, kWhite, next.status);
  if (next.needleX != shown_.needleX || next.needleColour != shown_.needleColour) {
    if (shown_.needleX >= 0) DrawNeedle(shown_.needleX, kBlack);
    if (next.needleX >= 0) DrawNeedle(next.needleX, next.needleColour);
  }
  shown_ = std::move(next);
  if (ShowsStrobe() && (strobe_.What() != shown_.strobe || strobe_.Offset() != shown_.strobeOffset)) {
    // Bars that stood still since nothing was heard stay where they are.
    const bool stillBars = strobe_.What() == ListenStrobe::Shows::Nothing && shown_.strobe == ListenStrobe::Shows::Bars;
    if (!stillBars) DrawStrobe();
  }
  DrawHistory();
}

void ListenScreen::Blank(int left, int top, int right, int bottom) {
  for (int y = top; y <= bottom; ++y)
    display_.DrawLine(static_cast<std::int16_t>(left), static_cast<std::int16_t>(y), static_cast<std::int16_t>(right),
                      static_cast<std::int16_t>(y), kBlack);
}

void ListenScreen::Box(int left, int top, int right, int bottom, std::int16_t colour) {
  const auto c = static_cast<std::uint8_t>(colour);
  const auto l = static_cast<std::int16_t>(left), t = static_cast<std::int16_t>(top);
  const auto r = static_cast<std::int16_t>(right), b = static_cast<std::int16_t>(bottom);
  display_.DrawLine(l, t, r, t, c);
  display_.DrawLine(r, t, r, b, c);
  display_.DrawLine(r, b, l, b, c);
  display_.DrawLine(l, b, l, t, c);
}

void ListenScreen::PrintAt(int row, int column, std::int16_t colour, const std::string& text) {
  display_.LocateCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
  display_.SetColors(colour, std::nullopt);
  display_.PrintText(text, false);
}

void ListenScreen::PrintField(int row, int column, std::size_t width, std::int16_t colour, const std::string& text) {
  std::string padded = text;
  padded.resize(width, ' ');
  PrintAt(row, column, colour, padded);
}

}  // namespace hm
