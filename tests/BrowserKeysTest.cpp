// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "hosts/browser/BrowserKeys.hpp"

namespace hm {
namespace {

// The page's keys give what the SDL host's give for the same keys.
TEST(BrowserKeys, KeyEventsGiveTheSdlHostsCodes) {
  using Kind = BrowserKeyAction::Kind;
  const BrowserModifiers none;
  const BrowserModifiers ctrl{.ctrl = true};
  const BrowserModifiers alt{.alt = true};
  const BrowserModifiers shift{.shift = true};
  const BrowserModifiers altGraph{.ctrl = true, .alt = true, .altGraph = true};
  struct Case {
    const char* name;
    const char* key;
    const char* code;
    BrowserModifiers modifiers;
    Kind kind;
    Keystroke keystroke;
  };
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
      {"Ctrl-Enter", "Enter", "Enter", ctrl, Kind::Press, {10, KeyId::Character}},
      {"Alt+Enter", "Enter", "Enter", alt, Kind::ToggleFullscreen, {}},
      {"Esc", "Escape", "Escape", none, Kind::Press, {27, KeyId::Character}},
      {"Backspace", "Backspace", "Backspace", none, Kind::Press, {8, KeyId::Character}},
      {"Tab", "Tab", "Tab", none, Kind::Press, {9, KeyId::Character}},
      {"Shift-Tab", "Tab", "Tab", shift, Kind::Press, {0, KeyId::Other}},
      {"Ctrl-A", "a", "KeyA", ctrl, Kind::Press, {1, KeyId::Character}},
      {"Ctrl-Shift-Z", "Z", "KeyZ", {.ctrl = true, .shift = true}, Kind::Press, {26, KeyId::Character}},
      {"Ctrl-1", "1", "Digit1", ctrl, Kind::None, {}},
      {"Ctrl-Break", "Cancel", "Pause", ctrl, Kind::Break, {}},
      {"Pause alone", "Pause", "Pause", none, Kind::None, {}},
      {"Left", "ArrowLeft", "ArrowLeft", none, Kind::Press, {0, KeyId::Left}},
      {"Right", "ArrowRight", "ArrowRight", none, Kind::Press, {0, KeyId::Right}},
      {"Up", "ArrowUp", "ArrowUp", none, Kind::Press, {0, KeyId::Up}},
      {"Down", "ArrowDown", "ArrowDown", none, Kind::Press, {0, KeyId::Down}},
      {"keypad 4 without Num Lock", "ArrowLeft", "Numpad4", none, Kind::Press, {0, KeyId::Left}},
      {"Home", "Home", "Home", none, Kind::Press, {0, KeyId::Home}},
      {"PgDn", "PageDown", "PageDown", none, Kind::Press, {0, KeyId::PageDown}},
      {"Ins", "Insert", "Insert", none, Kind::Press, {0, KeyId::Insert}},
      {"Del", "Delete", "Delete", none, Kind::Press, {0, KeyId::Delete}},
      {"F1", "F1", "F1", none, Kind::Press, {0, KeyId::F1}},
      {"F10", "F10", "F10", none, Kind::Press, {0, KeyId::F10}},
      {"F12", "F12", "F12", none, Kind::Press, {0, KeyId::Other}},
      {"Alt-a", "a", "KeyA", alt, Kind::Press, {0, KeyId::Other}},
      {"Ctrl-Alt-a", "a", "KeyA", {.ctrl = true, .alt = true}, Kind::None, {}},
      {"Shift alone", "Shift", "ShiftLeft", shift, Kind::None, {}},
      {"a dead key", "Dead", "BracketLeft", none, Kind::None, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BrowserKeyAction action = TranslateBrowserKey(c.key, c.code, c.modifiers);
    EXPECT_EQ(action.kind, c.kind);
    if (c.kind == Kind::Press) {
      EXPECT_EQ(action.key, c.keystroke);
    }
  }
}

}  // namespace
}  // namespace hm
