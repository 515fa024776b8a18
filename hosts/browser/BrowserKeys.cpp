// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/BrowserKeys.hpp"

#include <array>
#include <optional>
#include <utility>

#include "common/CodePage437.hpp"

namespace hm {
namespace {

// Translates one browser keydown event into a keystroke, a break, a full-screen request or
// nothing, keeping no state between events. Keys with a meaning of their own are tested first,
// then the names in the table, and what remains must decode to a single character. Only that last
// group goes through the Ctrl and Alt rules and the conversion to a code page 437 byte.
BrowserKeyAction Press(std::uint8_t code, KeyId key = KeyId::Character) {
  return BrowserKeyAction{BrowserKeyAction::Kind::Press, Keystroke{code, key}};
}

BrowserKeyAction Kind(BrowserKeyAction::Kind kind) { return BrowserKeyAction{kind, Keystroke{}}; }

// Keys without a character: code 0 with their identity. (The keypad's keys
// arrive under these names when Num Lock is off, as digits when it is on.)
std::optional<KeyId> NoCharacterKey(std::string_view key) {
  // The size must match the entries: a spare one would have an empty name and match an empty key.
  static constexpr std::array<std::pair<std::string_view, KeyId>, 22> kKeys = {{
      {"ArrowLeft", KeyId::Left}, {"ArrowRight", KeyId::Right}, {"ArrowUp", KeyId::Up},
      {"ArrowDown", KeyId::Down}, {"Home", KeyId::Home},        {"End", KeyId::End},
      {"PageUp", KeyId::PageUp},  {"PageDown", KeyId::PageDown}, {"Insert", KeyId::Insert},
      {"Delete", KeyId::Delete},  {"F1", KeyId::F1},            {"F2", KeyId::F2},
      {"F3", KeyId::F3},          {"F4", KeyId::F4},            {"F5", KeyId::F5},
      {"F6", KeyId::F6},          {"F7", KeyId::F7},            {"F8", KeyId::F8},
      {"F9", KeyId::F9},          {"F10", KeyId::F10},          {"F11", KeyId::Other},
      {"F12", KeyId::Other},
  }};
  for (const auto& [name, id] : kKeys)
    if (name == key) return id;
  return std::nullopt;
}

// The one character key stands for, when it is a single character.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  const auto characters = DecodeUtf8(key);
  // Names such as "Shift" decode to several characters and end here, while "é" passes, being two
  // bytes but one character.
  if (!characters || characters->size() != 1) return std::nullopt;
  return (*characters)[0];
}

}  // namespace

BrowserKeyAction TranslateBrowserKey(std::string_view key, std::string_view code, BrowserModifiers modifiers) {
  // Some systems report AltGr as Ctrl and Alt together. Dropping both lets a character typed with
  // AltGr, such as "@" on a German layout, through as plain text.
  const bool alt = modifiers.alt && !modifiers.altGraph;
  const bool ctrl = modifiers.ctrl && !modifiers.altGraph;
  const bool enter = key == "Enter";

  if (enter && alt) return Kind(BrowserKeyAction::Kind::ToggleFullscreen);
  // Tested by physical key, since browsers can give Pause another key name while Ctrl is held.
  if (code == "Pause" && ctrl) return Kind(BrowserKeyAction::Kind::Break);
  if (enter) return Press(ctrl ? kKeyCtrlEnter : kKeyEnter);
  if (key == "Escape") return Press(kKeyEscape);
  if (key == "Backspace") return Press(kKeyBackspace);
  if (key == "Tab") return modifiers.shift ? Press(0, KeyId::Other) : Press(kKeyTab);
  if (const auto id = NoCharacterKey(key)) return Press(0, *id);

  const auto character = SingleCharacter(key);
  if (!character) return {};  // "Shift", "Dead", "CapsLock", ...
  if (ctrl && !alt) {
    // Setting bit 0x20 folds capitals onto small letters: "C" (0x43) becomes "c" (0x63), so Shift
    // or Caps Lock makes no difference to a Ctrl combination.
    const char32_t lower = *character | 0x20;
    if (lower >= U'a' && lower <= U'z') return Press(CtrlKeyCode(static_cast<char>(lower)));
    return {};
  }
  if (alt && !ctrl) return *character >= 0x20 && *character < 0x7F ? Press(0, KeyId::Other) : BrowserKeyAction{};
  if (ctrl || alt) return {};
  if (*character < 0x20 || *character == 0x7F) return {};
  // A character with no code page 437 byte gives no keystroke.
  if (const auto byte = UnicodeToCodePage437(*character)) return Press(*byte);
  return {};
}

}  // namespace hm
