// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The key script (the headless host's --keys SCRIPT, and the page's renderKeys
// test hook): tokens separated by commas or blanks, taken in order.
//   a single printable character other than ","  that key ("2", "a", "?"; UTF-8
//                                                  characters of the display's
//                                                  character set too)
//   enter esc backspace tab space comma            13, 27, 8, 9, 32, 44
//   left right up down home end pgup pgdn ins del  keys without a character (code 0)
//   f1 ... f10                                     likewise
//   ctrl-a ... ctrl-z, ctrl-enter, ctrl-c          1-26, 10, 3
//   ctrl-break                                     Ctrl-Break (the type-ahead is discarded)
//   wait=MS                                        MS milliseconds of virtual time pass
//   snap=NAME                                      the picture now, into SNAPDIR/NAME.png
//   text=ABC                                       the keys A, B, C one after another
// Names are taken in either case. The whole script is parsed before anything runs.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/OutsideFile.hpp"
#include "platform/Keyboard.hpp"

namespace hm {

// The longest wait one token may ask for: an hour of virtual time.
inline constexpr std::uint32_t kLongestScriptWaitMs = 3'600'000;

struct ScriptToken {
  enum class Kind { Key, Wait, Snap };
  Kind kind = Kind::Key;
  Keystroke key;                  // Kind::Key; Ctrl-Break is code 0 with KeyId::Break
  std::uint32_t milliseconds = 0; // Kind::Wait
  std::string name;               // Kind::Snap: letters, digits, "-", "_" and "." (not first)
  friend bool operator==(const ScriptToken&, const ScriptToken&) = default;
};

// A script that cannot be run (the edges' one error); what() names the token
// and what is wrong with it.
using KeyScriptError = OutsideError;

// The tokens of script, text= expanded into one key token per character.
// Throws KeyScriptError for the first bad token.
std::vector<ScriptToken> ParseKeyScript(std::string_view script);

}  // namespace hm
