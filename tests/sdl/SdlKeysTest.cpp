// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "hosts/sdl/SdlKeys.hpp"

namespace hm {
namespace {

// Tables of SDL key events and text are run through TranslateKeyDown and TranslateTextInput, and
// the resulting keystrokes are compared with the expected ones. The two functions share the
// keyboard between them: plain printable keys must yield nothing as key presses, because their
// characters arrive as text input, while Enter, Tab, Ctrl letters and cursor keys must come from
// the key press. A key answered by both would be typed twice, and one answered by neither would be
// lost.
TEST(SdlKeys, KeyPressesGiveTheirCodes) {
  using Kind = SdlKeyAction::Kind;
  struct Case {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 modifiers;
    Kind kind;
    // The character code comes first, then the key's identity. Keys without a character have code
    // 0, so only the KeyId tells Left from F1. Ctrl with a letter gives the letter's place in the
    // alphabet, so Ctrl-Z is 26, with Shift held too.
    Keystroke key;
  };
  const Case cases[] = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, Kind::Press, {13, KeyId::Character}},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, Kind::Press, {13, KeyId::Character}},
      {"Ctrl-Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, Kind::Press, {10, KeyId::Character}},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, Kind::ToggleFullscreen, {}},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, Kind::Press, {27, KeyId::Character}},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, Kind::Press, {8, KeyId::Character}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, Kind::Press, {9, KeyId::Character}},
      {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Press, {1, KeyId::Character}},
      {"Ctrl-C", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, Kind::Press, {3, KeyId::Character}},
      {"Ctrl-Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, Kind::Press, {26, KeyId::Character}},
      {"Ctrl-Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::Break, {}},
      {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE, Kind::None, {}},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, Kind::Press, {0, KeyId::Left}},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, Kind::Press, {0, KeyId::PageDown}},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, Kind::Press, {0, KeyId::Delete}},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, Kind::Press, {0, KeyId::F1}},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, Kind::Press, {0, KeyId::F10}},
      {"keypad 4 without Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, Kind::Press, {0, KeyId::Left}},
      {"keypad 4 with Num Lock (text input)", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, Kind::None, {}},
      {"a (text input)", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, Kind::None, {}},
      {"Alt-a", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, Kind::Press, {0, KeyId::Other}},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Kind::None, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SdlKeyAction action = TranslateKeyDown(c.sym, c.scancode, c.modifiers);
    EXPECT_EQ(action.kind, c.kind);
    // Rows of another kind leave the key as {}, which is a filler and not an expectation, so it is
    // not compared.
    if (c.kind == Kind::Press) {
      EXPECT_EQ(action.key, c.key);
    }
  }
}

// SDL can report text for the same press that Alt turned into a keystroke, and swallowText marks
// that text to be dropped. It must stay false for a plain letter, whose text input is its only
// source.
TEST(SdlKeys, AnAltCombinationSwallowsItsTextInput) {
  EXPECT_TRUE(TranslateKeyDown(SDLK_a, SDL_SCANCODE_A, KMOD_LALT).swallowText);
  EXPECT_FALSE(TranslateKeyDown(SDLK_a, SDL_SCANCODE_A, KMOD_NONE).swallowText);
}

TEST(SdlKeys, TextInputGivesCodePage437Bytes) {
  struct Case {
    const char* utf8;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"2", {'2'}},
      {" ", {' '}},
      {"ab", {'a', 'b'}},
      {"\xC3\xA9", {0x82}},      // e acute
      {"\xC3\xB1", {0xA4}},      // n tilde
      {"\xE2\x82\xAC", {}},      // the euro sign: not in the character set
      {"\xFF", {}},              // not UTF-8
      {"\t", {}},                // control characters come as key presses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::vector<std::uint8_t> codes;
    for (const Keystroke& key : TranslateTextInput(c.utf8)) {
      EXPECT_EQ(key.key, KeyId::Character);
      codes.push_back(key.code);
    }
    // Comparing whole vectors checks number and order as well as values: "ab" must give two
    // keystrokes, and a row with no codes must give none at all.
    EXPECT_EQ(codes, c.codes);
  }
}

}  // namespace
}  // namespace hm
