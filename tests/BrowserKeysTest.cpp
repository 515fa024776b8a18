// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "hosts/browser/BrowserKeys.hpp"

namespace hm {
namespace {

// The page's keys give what the SDL host's give for the same keys; the
// browser's own keys (with Ctrl, Alt or Meta, the function keys, Tab) stay the
// browser's.
TEST(BrowserKeys, KeyEventsGiveTheSdlHostsCodes) {
  using Kind = BrowserKeyAction::Kind;
  // Modifier sets shared by the rows below; a row that needs another combination builds its own in
  // place.
  const BrowserModifiers none;
  const BrowserModifiers ctrl{.ctrl = true};
  const BrowserModifiers alt{.alt = true};
  const BrowserModifiers shift{.shift = true};
  const BrowserModifiers meta{.meta = true};
  // AltGr can reach a page as Ctrl and Alt held together, so all three flags are set. The row that
  // types @ thus requires altGraph to outweigh the other two, while Ctrl-Alt-a, with the same two
  // flags but no altGraph, must give nothing.
  const BrowserModifiers altGraph{.ctrl = true, .alt = true, .altGraph = true};
  // One key event and the action expected of it. key and code are the two strings of a browser's
  // keyboard event: what the key produces under the current layout, and which physical key it is.
  struct Case {
    const char* name;
    const char* key;
    const char* code;
    BrowserModifiers modifiers;
    Kind kind;
    // Compared only when kind is Press; the other rows leave it empty.
    Keystroke keystroke;
  };
  // Characters arrive as UTF-8 and are expected as code page 437 bytes: C3 A9 (e acute) becomes
  // 0x82, while E2 82 AC (the euro sign) has no place in that set and gives None. Several rows
  // pair a key with a code that would suggest something else, such as e acute on Digit2 or
  // ArrowLeft on Numpad4, so a translation that went by the physical key would fail them.
  const Case cases[] = {
      {"digit", "1", "Digit1", none, Kind::Press, {'1', KeyId::Character}},
      {"letter", "E", "KeyE", shift, Kind::Press, {'E', KeyId::Character}},
      {"space", " ", "Space", none, Kind::Press, {' ', KeyId::Character}},
      {"keypad digit with Num Lock", "7", "Numpad7", none, Kind::Press, {'7', KeyId::Character}},
      {"a character of code page 437", "\xC3\xA9", "Digit2", none, Kind::Press, {0x82, KeyId::Character}},
      {"a character the set lacks", "\xE2\x82\xAC", "KeyE", altGraph, Kind::None, {}},
      {"AltGr types its character", "@", "KeyQ", altGraph, Kind::Press, {'@', KeyId::Character}},
      {"Enter", "Enter", "Enter", none, Kind::Press, {13, KeyId::Character}},
      {"keypad Enter", "Enter", "NumpadEnter", none, Kind::Press, {13, KeyId::Character}},
      {"Ctrl-Enter", "Enter", "Enter", ctrl, Kind::None, {}},
      {"Alt+Enter", "Enter", "Enter", alt, Kind::None, {}},
      {"Esc", "Escape", "Escape", none, Kind::Press, {27, KeyId::Character}},
      {"Backspace", "Backspace", "Backspace", none, Kind::Press, {8, KeyId::Character}},
      {"Tab moves between the page's controls", "Tab", "Tab", none, Kind::None, {}},
      {"Shift-Tab", "Tab", "Tab", shift, Kind::None, {}},
      {"Ctrl-A", "a", "KeyA", ctrl, Kind::None, {}},
      {"Ctrl-R (reload)", "r", "KeyR", ctrl, Kind::None, {}},
      {"Ctrl-Shift-Z", "Z", "KeyZ", {.ctrl = true, .shift = true}, Kind::None, {}},
      {"Meta-C", "c", "KeyC", meta, Kind::None, {}},
      {"Ctrl-Break", "Cancel", "Pause", ctrl, Kind::Break, {}},
      {"Ctrl-Alt-Break", "Cancel", "Pause", {.ctrl = true, .alt = true}, Kind::None, {}},
      {"Pause alone", "Pause", "Pause", none, Kind::None, {}},
      {"Left", "ArrowLeft", "ArrowLeft", none, Kind::Press, {0, KeyId::Left}},
      {"Right", "ArrowRight", "ArrowRight", none, Kind::Press, {0, KeyId::Right}},
      {"Up", "ArrowUp", "ArrowUp", none, Kind::Press, {0, KeyId::Up}},
      {"Down", "ArrowDown", "ArrowDown", none, Kind::Press, {0, KeyId::Down}},
      {"keypad 4 without Num Lock", "ArrowLeft", "Numpad4", none, Kind::Press, {0, KeyId::Left}},
      {"Alt+Left (back)", "ArrowLeft", "ArrowLeft", alt, Kind::None, {}},
      {"Home", "Home", "Home", none, Kind::Press, {0, KeyId::Home}},
      {"PgDn", "PageDown", "PageDown", none, Kind::Press, {0, KeyId::PageDown}},
      {"Ins", "Insert", "Insert", none, Kind::Press, {0, KeyId::Insert}},
      {"Del", "Delete", "Delete", none, Kind::Press, {0, KeyId::Delete}},
      {"F5 (reload)", "F5", "F5", none, Kind::None, {}},
      {"F11 (full screen)", "F11", "F11", none, Kind::None, {}},
      {"Alt-a", "a", "KeyA", alt, Kind::None, {}},
      {"Ctrl-Alt-a", "a", "KeyA", {.ctrl = true, .alt = true}, Kind::None, {}},
      {"Shift alone", "Shift", "ShiftLeft", shift, Kind::None, {}},
      {"a dead key", "Dead", "BracketLeft", none, Kind::None, {}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the checks below are on the same lines for the
    // whole table.
    SCOPED_TRACE(c.name);
    const BrowserKeyAction action = TranslateBrowserKey(c.key, c.code, c.modifiers);
    // EXPECT rather than ASSERT, so one wrong row does not hide the results of those after it.
    EXPECT_EQ(action.kind, c.kind);
    // For None and Break the test makes no demand on the key the action carries.
    if (c.kind == Kind::Press) {
      EXPECT_EQ(action.key, c.keystroke);
    }
  }
}

}  // namespace
}  // namespace hm
