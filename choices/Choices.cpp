// SPDX-License-Identifier: GPL-2.0-or-later
#include "choices/Choices.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Tuning.hpp"
#include "common/ShownText.hpp"
#include "sound/PitchTable.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {
namespace {

// Text becomes typed choices and back again through one table, whose entries pair a key with a
// reader and a writer. A reader returns an empty string on success, or else a phrase starting with
// "is" and leaves its field as it was; ReadOption puts the quoted text before that phrase and
// ReadChoice puts the key before both. Writers give an empty string for an unset choice. Overlay
// merges two sets of choices and ConflictOf reports a pair that cannot stand together. Names
// compare without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// One of a few names, in any case; its index, or nothing.
template <std::size_t N>
std::optional<std::size_t> OneOf(std::string_view text, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameName(text, names[i])) return i;
  return std::nullopt;
}

// In this list and the next three a name's position is cast straight to its enumerator and back,
// so the order must match the enum's. Reordering one alone would silently change what a name
// means.
constexpr std::string_view kPitchNames[] = {"original", "equal"};
constexpr std::string_view kModeNames[] = {"strings", "chromatic"};
constexpr std::string_view kDisplayNames[] = {"needle", "strobe", "both"};
constexpr std::string_view kScalingNames[] = {"sharp", "integer", "fit"};
constexpr std::string_view kTrueNames[] = {"true", "yes", "on", "1"};
constexpr std::string_view kFalseNames[] = {"false", "no", "off", "0"};

// The field is set only when the text is one of the eight words, so a fault leaves an earlier
// value in place.
std::string Bool(std::string_view text, std::optional<bool>& into) {
  if (OneOf(text, kTrueNames)) {
    into = true;
  } else if (OneOf(text, kFalseNames)) {
    into = false;
  } else {
    return "is not true or false (nor yes or no, on or off, 1 or 0)";
  }
  return {};
}

std::string ReadPitch(std::string_view text, Choices& into) {
  const auto index = OneOf(text, kPitchNames);
  if (!index) return "is not original or equal";
  into.pitch = static_cast<PitchChoice>(*index);
  return {};
}

std::string ReadA4(std::string_view text, Choices& into) {
  const auto hz = ReadDecimal(text);
  if (!hz) return "is not a decimal number of Hz";
  // Both bounds are allowed. The message spells them out, so it has to change together with
  // kLowestA4 and kHighestA4.
  if (!(*hz >= kLowestA4 && *hz <= kHighestA4)) return "is outside 390 to 500 Hz";
  into.a4 = *hz;
  return {};
}

std::string ReadTuning(std::string_view text, Choices& into) {
  // Parsing serves as the check; only the name is kept, and ChosenTuning parses it again later, so
  // the name must itself be readable as a tuning.
  try {
    into.tuning = ParseTuning(text).name;  // a preset by its own name, notes as written
  } catch (const TuningError& error) {
    return std::string("is not a tuning: ") + error.what();
  }
  return {};
}

std::string ReadHold(std::string_view text, Choices& into) { return Bool(text, into.hold); }
std::string ReadFullscreen(std::string_view text, Choices& into) { return Bool(text, into.fullscreen); }

std::string ReadVolume(std::string_view text, Choices& into) {
  const auto value = ReadWhole(text);
  // ReadWhole refuses a minus sign, so only the upper bound needs a test.
  if (!value || *value > 100) return "is not a whole number from 0 to 100";
  into.volume = static_cast<int>(*value);
  return {};
}

std::string ReadMode(std::string_view text, Choices& into) {
  const auto index = OneOf(text, kModeNames);
  if (!index) return "is not strings or chromatic";
  into.mode = static_cast<ListenMode>(*index);
  return {};
}

std::string ReadDisplay(std::string_view text, Choices& into) {
  const auto index = OneOf(text, kDisplayNames);
  if (!index) return "is not needle, strobe or both";
  into.display = static_cast<MeterDisplay>(*index);
  return {};
}

std::string ReadScaling(std::string_view text, Choices& into) {
  const auto index = OneOf(text, kScalingNames);
  if (!index) return "is not sharp, integer or fit";
  into.scaling = static_cast<WindowScaling>(*index);
  return {};
}

// One side of a window size: digits only, with no sign or spaces. The limit of six digits keeps
// the largest value, 999999, well within int.
std::optional<int> Side(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string ReadWindowSize(std::string_view text, Choices& into) {
  // The first x in either case splits the text. In 1x2x3 the height would be 2x3, which Side
  // refuses, and a missing side is refused as empty.
  const std::size_t x = text.find_first_of("xX");
  const auto width = x == std::string_view::npos ? std::nullopt : Side(text.substr(0, x));
  const auto height = x == std::string_view::npos ? std::nullopt : Side(text.substr(x + 1));
  if (!width || !height) return "is not WIDTHxHEIGHT in pixels (such as 1280x960)";
  // The limits themselves are accepted. The message is built from the same constants, so it
  // follows them when they change.
  if (*width < kWindowSmallest.width || *height < kWindowSmallest.height || *width > kWindowLargestSide ||
      *height > kWindowLargestSide)
    return "is outside " + std::to_string(kWindowSmallest.width) + "x" + std::to_string(kWindowSmallest.height) +
           " to " + std::to_string(kWindowLargestSide) + "x" + std::to_string(kWindowLargestSide);
  into.windowSize = WindowSizeChoice{*width, *height};
  return {};
}

// Unset gives an empty string, which keeps it distinct from a choice set to false.
std::string WriteBool(const std::optional<bool>& value) {
  return value ? (*value ? "true" : "false") : std::string();
}

template <typename Enum, std::size_t N>
std::string WriteName(const std::optional<Enum>& value, const std::string_view (&names)[N]) {
  // The reverse of the readers' cast: the enumerator's number is the index into the names.
  return value ? std::string(names[static_cast<std::size_t>(*value)]) : std::string();
}

std::string WindowSizeText(WindowSizeChoice size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Entries are filled by position, so a new column must be added to each of them in the same place.
// The two texts after the description are the general default and the listener's own; an empty one
// means the listener shares the general default. Options that take no value, such as --chromatic,
// carry a fixed text in the fourth column. The order here is also the order in which ChoiceKeys
// lists the keys.
std::vector<ChoiceEntry> MakeTable() {
  // The kUse bits are combined into one mask per entry, telling where the choice applies.
  constexpr unsigned kPitched = kUseTuner | kUseListen | kUseTones | kUsePlay | kUsePage;
  constexpr unsigned kWindowed = kUseTuner | kUseListen | kUseWindow;
  return {
      {"pitch", "--pitch", "original|equal", "", kPitched,
       "The pitch table: original (the program's own) or equal (equal temperament at A4)", "original", "equal",
       ReadPitch, [](const Choices& c) { return WriteName(c.pitch, kPitchNames); }},
      {"a4", "--a4", "HZ", "", kPitched,
       "The concert pitch A4, 390-500 Hz in decimals; it chooses equal temperament, so it cannot go with "
       "--pitch original",
       WriteDecimal(kStandardA4), "", ReadA4,
       [](const Choices& c) { return c.a4 ? WriteDecimal(*c.a4) : std::string(); }},
      {"tuning", "--tuning", "TUNING", "", kUseTuner | kUseListen | kUseTones | kUsePage,
       "The strings: " + TuningPresetNames() + " (in any case), or " + kTuningOrder +
           "; the tuning screen sounds six strings from C1 to B7, the listener takes 4 to 8 from B0 to C8",
       "standard", "", ReadTuning, [](const Choices& c) { return c.tuning.value_or(""); }},
      {"hold", "--hold", "", "true", kUseTuner | kUseListen | kUsePage,
       "A string's note sounds until the next key", "false", "", ReadHold,
       [](const Choices& c) { return WriteBool(c.hold); }},
      {"volume", "--volume", "0-100", "", kUseTuner | kUseListen | kUsePlay | kUsePage, "Loudness of the sound",
       std::to_string(kDefaultVolume), "", ReadVolume,
       [](const Choices& c) { return c.volume ? std::to_string(*c.volume) : std::string(); }},
      {"mode", "--chromatic", "", "chromatic", kUseListen,
       "Show the nearest note of the whole scale, not the nearest string (mode = chromatic)", "strings", "",
       ReadMode, [](const Choices& c) { return WriteName(c.mode, kModeNames); }},
      {"display", "", "", "", kUseListen, "How the reading is shown: needle, strobe or both", "both", "",
       ReadDisplay, [](const Choices& c) { return WriteName(c.display, kDisplayNames); }},
      {"fullscreen", "--fullscreen", "", "true", kWindowed, "Start with the window full screen (Alt+Enter toggles it)",
       "false", "", ReadFullscreen, [](const Choices& c) { return WriteBool(c.fullscreen); }},
      {"scaling", "--scaling", "sharp|integer|fit", "", kWindowed,
       "How the window shows the picture: sharp (whole multiples, then smoothed onto the 4:3 area), integer "
       "(whole multiples only, exact colours) or fit (stretched)",
       "sharp", "", ReadScaling, [](const Choices& c) { return WriteName(c.scaling, kScalingNames); }},
      {"window-size", "--window-size", "WxH", "", kWindowed, "The window's size, WIDTHxHEIGHT, 640x480 and up",
       WindowSizeText(kWindowDefault), "", ReadWindowSize,
       [](const Choices& c) { return c.windowSize ? WindowSizeText(*c.windowSize) : std::string(); }},
  };
}

}  // namespace

std::span<const ChoiceEntry> ChoiceTable() {
  // Built at the first call and kept until the program ends, so the span and the pointers from
  // FindChoice stay valid.
  static const std::vector<ChoiceEntry> table = MakeTable();
  return table;
}

// Keys must match exactly, case included, unlike the values. An unknown key gives nullptr.
const ChoiceEntry* FindChoice(std::string_view key) {
  for (const ChoiceEntry& entry : ChoiceTable())
    if (entry.key == key) return &entry;
  return nullptr;
}

std::string ChoiceKeys() {
  std::string keys;
  for (const ChoiceEntry& entry : ChoiceTable()) keys += (keys.empty() ? "" : ", ") + std::string(entry.key);
  return keys;
}

std::string ReadOption(const ChoiceEntry& entry, std::string_view text, Choices& into) {
  const std::string fault = entry.read(text, into);
  // For volume and the text 150 this yields the quoted 150 followed by "is not a whole number from
  // 0 to 100".
  return fault.empty() ? fault : QuotedText(text) + " " + fault;
}

std::string ReadChoice(const ChoiceEntry& entry, std::string_view text, Choices& into) {
  const std::string fault = ReadOption(entry, text, into);
  return fault.empty() ? fault : std::string(entry.key) + ": " + fault;
}

std::string ConflictOf(const Choices& choices) {
  // An unset pitch compares unequal to Original, so an A4 on its own is no conflict.
  if (choices.a4 && choices.pitch == PitchChoice::Original)
    return "a4 is the concert pitch of equal temperament; it cannot go with pitch original";
  return {};
}

Choices Overlay(const Choices& over, const Choices& under) {
  Choices result = under;
  // Only set values are copied, so an upper layer can replace a lower choice but cannot clear it,
  // apart from the pitch and A4 pair below.
  const auto take = [](auto& into, const auto& value) {
    if (value) into = value;
  };
  // Pitch and A4 are overridden as a pair. With pitch original below and a4 = 442 above, the lower
  // pitch is dropped and equal temperament at 442 results; keeping it would produce the conflict
  // that ConflictOf reports. Likewise a pitch given alone above drops the lower A4, so equal then
  // means 440 Hz.
  if (over.a4 && !over.pitch) result.pitch.reset();
  if (over.pitch && !over.a4) result.a4.reset();
  take(result.pitch, over.pitch);
  take(result.a4, over.a4);
  take(result.tuning, over.tuning);
  take(result.hold, over.hold);
  take(result.volume, over.volume);
  take(result.mode, over.mode);
  take(result.display, over.display);
  take(result.fullscreen, over.fullscreen);
  take(result.scaling, over.scaling);
  take(result.windowSize, over.windowSize);
  return result;
}

std::optional<std::uint32_t> ReadWhole(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Nine digits reach at most 999999999, which fits in 32 bits, so the loop cannot overflow.
  // Leading zeros count towards the nine, and a lone plus sign is refused.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::optional<double> ReadDecimal(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  // Digits are counted on both sides of the point, so "5." and ".5" pass while "." does not.
  std::size_t digits = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
  }
  // Stopping before the end means something else follows, as in 1e5 or 440Hz, and the whole text
  // is refused.
  if (digits == 0 || at != text.size() || text.size() > 64) return std::nullopt;
  // strtod, not from_chars: the page's C++ library has no from_chars for
  // reals. The text is checked above, so no locale or hexadecimal form applies.
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value == 0 ? 0.0 : value;  // no negative zero
}

std::string WriteDecimal(double value) {
  if (value == 0) value = 0;  // -0 as 0
  char text[64];
  // Finds the fewest decimals that read back as the same double: 440 gives "440" at once, while
  // 441.5 first gives "442", fails the comparison and settles on "441.5". If no length matches,
  // the text with 17 decimals stands.
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace hm
