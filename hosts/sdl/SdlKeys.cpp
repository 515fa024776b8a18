// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlKeys.hpp"

#include <string_view>

#include "common/CodePage437.hpp"

namespace hm {
namespace {

// Turns SDL key-down and text events into the program's keystrokes, keeping no state between
// calls. TranslateKeyDown tests its cases in order and returns on the first match. A key it leaves
// as None may still type a character, which then comes through TranslateTextInput, so a key should
// give its keystroke on one path only.
SdlKeyAction Press(std::uint8_t code, KeyId key = KeyId::Character) {
  SdlKeyAction action;
  action.kind = SdlKeyAction::Kind::Press;
  action.key = Keystroke{code, key};
  return action;
}

SdlKeyAction Kind(SdlKeyAction::Kind kind) {
  SdlKeyAction action;
  action.kind = kind;
  return action;
}

// Keys without a character: code 0 with their identity.
std::optional<KeyId> NoCharacterKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LEFT: case SDLK_KP_4: return KeyId::Left;
    case SDLK_RIGHT: case SDLK_KP_6: return KeyId::Right;
    case SDLK_UP: case SDLK_KP_8: return KeyId::Up;
    case SDLK_DOWN: case SDLK_KP_2: return KeyId::Down;
    case SDLK_HOME: case SDLK_KP_7: return KeyId::Home;
    case SDLK_END: case SDLK_KP_1: return KeyId::End;
    case SDLK_PAGEUP: case SDLK_KP_9: return KeyId::PageUp;
    case SDLK_PAGEDOWN: case SDLK_KP_3: return KeyId::PageDown;
    case SDLK_INSERT: case SDLK_KP_0: return KeyId::Insert;
    case SDLK_DELETE: case SDLK_KP_PERIOD: return KeyId::Delete;
    case SDLK_F1: return KeyId::F1;
    case SDLK_F2: return KeyId::F2;
    case SDLK_F3: return KeyId::F3;
    case SDLK_F4: return KeyId::F4;
    case SDLK_F5: return KeyId::F5;
    case SDLK_F6: return KeyId::F6;
    case SDLK_F7: return KeyId::F7;
    case SDLK_F8: return KeyId::F8;
    case SDLK_F9: return KeyId::F9;
    case SDLK_F10: return KeyId::F10;
    case SDLK_F11: case SDLK_F12: return KeyId::Other;
    default: return std::nullopt;
  }
}

}  // namespace

SdlKeyAction TranslateKeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_LALT) != 0;  // right Alt is AltGr in many layouts: it types characters
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;

  // Tested before plain Enter, which would otherwise take the key whatever modifiers are held.
  if (enter && alt) return Kind(SdlKeyAction::Kind::ToggleFullscreen);
  if (scancode == SDL_SCANCODE_PAUSE && ctrl) return Kind(SdlKeyAction::Kind::Break);
  if (enter) return Press(ctrl ? kKeyCtrlEnter : kKeyEnter);
  if (sym == SDLK_ESCAPE) return Press(kKeyEscape);
  if (sym == SDLK_BACKSPACE) return Press(kKeyBackspace);
  if (sym == SDLK_TAB) return shift ? Press(0, KeyId::Other) : Press(kKeyTab);
  // With Num Lock on, the keypad's digits and point type characters (text input).
  const bool keypadCharacter = numLock && ((sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD);
  // SDL numbers the keypad 1 to 9 and then 0, so KP_1 to KP_0 covers all ten digits. Skipping the
  // lookup keeps keypad 4 from giving Left as well as the typed 4.
  if (!keypadCharacter) {
    if (const auto key = NoCharacterKey(sym)) return Press(0, *key);
  }
  // The keycodes are the lower-case letters with or without Shift, so Ctrl-Shift-C gives the same
  // code as Ctrl-C.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) return Press(CtrlKeyCode(static_cast<char>(sym - SDLK_a + 'a')));
  // With both Ctrl and left Alt held, neither this case nor the one above applies and the key ends
  // as None.
  if (alt && !ctrl && sym >= SDLK_SPACE && sym < SDLK_DELETE) {
    SdlKeyAction action = Press(0, KeyId::Other);
    action.swallowText = true;
    return action;
  }
  return {};
}

std::vector<Keystroke> TranslateTextInput(const char* utf8) {
  std::vector<Keystroke> keys;
  const auto characters = DecodeUtf8(std::string_view(utf8));
  if (!characters) return keys;
  for (const char32_t character : *characters) {
    // Enter, Tab, Backspace and Ctrl-letters already came as key presses; taken here too, they
    // would count twice.
    if (character < 0x20 || character == 0x7F) continue;
    if (const auto byte = UnicodeToCodePage437(character)) keys.push_back(Keystroke{*byte, KeyId::Character});
  }
  return keys;
}

}  // namespace hm
