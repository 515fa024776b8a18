// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/KeyScript.hpp"

#include "common/ShownText.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "common/CodePage437.hpp"

namespace hm {
namespace {

// Turns a key script into a flat list of tokens for keys, waits and snapshots. The script is cut
// at separators and each piece is tried in a fixed order: a command with "=", then a single
// character, then a key name. Whatever fits none of these ends in an exception, which also
// discards the tokens gathered so far, so a caller gets the whole script or nothing. No state is
// kept between calls.
struct NamedKey {
  std::string_view name;
  Keystroke key;
};

// Names are in lower case because the lookup compares them with a lowered token. "space" and
// "comma" need names since both characters separate tokens and can't be written as themselves, not
// even inside text=.
constexpr std::array kNamedKeys = {
    NamedKey{"enter", {kKeyEnter, KeyId::Character}},     NamedKey{"esc", {kKeyEscape, KeyId::Character}},
    NamedKey{"backspace", {kKeyBackspace, KeyId::Character}},  NamedKey{"tab", {kKeyTab, KeyId::Character}},
    NamedKey{"space", {32, KeyId::Character}},     NamedKey{"comma", {44, KeyId::Character}},
    NamedKey{"left", {0, KeyId::Left}},            NamedKey{"right", {0, KeyId::Right}},
    NamedKey{"up", {0, KeyId::Up}},                NamedKey{"down", {0, KeyId::Down}},
    NamedKey{"home", {0, KeyId::Home}},            NamedKey{"end", {0, KeyId::End}},
    NamedKey{"pgup", {0, KeyId::PageUp}},          NamedKey{"pgdn", {0, KeyId::PageDown}},
    NamedKey{"ins", {0, KeyId::Insert}},           NamedKey{"del", {0, KeyId::Delete}},
    NamedKey{"f1", {0, KeyId::F1}},                NamedKey{"f2", {0, KeyId::F2}},
    NamedKey{"f3", {0, KeyId::F3}},                NamedKey{"f4", {0, KeyId::F4}},
    NamedKey{"f5", {0, KeyId::F5}},                NamedKey{"f6", {0, KeyId::F6}},
    NamedKey{"f7", {0, KeyId::F7}},                NamedKey{"f8", {0, KeyId::F8}},
    NamedKey{"f9", {0, KeyId::F9}},                NamedKey{"f10", {0, KeyId::F10}},
    NamedKey{"ctrl-enter", {kKeyCtrlEnter, KeyId::Character}}, NamedKey{"ctrl-break", {0, KeyId::Break}},
};

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string Quoted(std::string_view token) { return QuotedText(token); }  // escape bytes shown safely

// Never returns, so callers may use a value right after the check that calls this, such as
// dereferencing an optional.
[[noreturn]] void Fail(std::string_view token, std::string_view why) {
  throw KeyScriptError("bad key script token " + Quoted(token) + ": " + std::string(why));
}

// The keystroke of one character typed as it is (a UTF-8 character of the
// display's character set, not a control character).
std::optional<Keystroke> CharacterKey(char32_t character) {
  if (character < 0x20 || character == 0x7F) return std::nullopt;
  const auto byte = UnicodeToCodePage437(character);
  if (!byte) return std::nullopt;
  return Keystroke{*byte, KeyId::Character};
}

// Expects a token already in lower case. The table is searched first; then "ctrl-" plus one
// letter, six characters in all, is computed, so "ctrl-c" gives code 3.
std::optional<Keystroke> NameKey(std::string_view lower) {
  for (const NamedKey& named : kNamedKeys)
    if (named.name == lower) return named.key;
  if (lower.size() == 6 && lower.starts_with("ctrl-") && lower[5] >= 'a' && lower[5] <= 'z')
    return Keystroke{CtrlKeyCode(lower[5]), KeyId::Character};
  return std::nullopt;
}

ScriptToken ParseWait(std::string_view token, std::string_view value) {
  if (value.empty()) Fail(token, "wait= needs a number of milliseconds");
  std::uint64_t milliseconds = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') Fail(token, "wait= takes whole milliseconds (digits only)");
    // The limit is checked after every digit, so the value before this step is at most 3600000 and
    // the product can't overflow, however long the digit string. For 3600001 the value goes from
    // 360000 to 3600001 and is refused.
    milliseconds = milliseconds * 10 + static_cast<std::uint64_t>(c - '0');
    if (milliseconds > kLongestScriptWaitMs)
      Fail(token, "wait= is at most " + std::to_string(kLongestScriptWaitMs) + " ms");
  }
  ScriptToken wait;
  wait.kind = ScriptToken::Kind::Wait;
  wait.milliseconds = static_cast<std::uint32_t>(milliseconds);
  return wait;
}

ScriptToken ParseSnap(std::string_view token, std::string_view name) {
  if (name.empty()) Fail(token, "snap= needs a name");
  if (name.front() == '.') Fail(token, "a snapshot name may not start with \".\"");
  // A slash is not among the allowed characters, so a name can't contain a directory path.
  for (const char c : name) {
    const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    if (!allowed) Fail(token, "a snapshot name holds only letters, digits, \"-\", \"_\" and \".\"");
  }
  ScriptToken snap;
  snap.kind = ScriptToken::Kind::Snap;
  snap.name = std::string(name);
  return snap;
}

// Adds one key token per decoded character, not per byte, and keeps upper and lower case as
// written.
void AppendText(std::string_view token, std::string_view text, std::vector<ScriptToken>& tokens) {
  if (text.empty()) Fail(token, "text= needs at least one character");
  const auto characters = DecodeUtf8(text);
  if (!characters) Fail(token, "not valid UTF-8");
  for (const char32_t character : *characters) {
    const auto key = CharacterKey(character);
    if (!key) Fail(token, "a character of it has no key in the display's character set");
    tokens.push_back(ScriptToken{ScriptToken::Kind::Key, *key, 0, {}});
  }
}

void AppendToken(std::string_view token, std::vector<ScriptToken>& tokens) {
  // A "=" in first place is not a command, so "=" alone goes on to the single-character case and
  // becomes that key.
  if (const auto equals = token.find('='); equals != std::string_view::npos && equals > 0) {
    const std::string command = Lower(token.substr(0, equals));
    const std::string_view value = token.substr(equals + 1);
    if (command == "wait") return tokens.push_back(ParseWait(token, value));
    if (command == "snap") return tokens.push_back(ParseSnap(token, value));
    if (command == "text") return AppendText(token, value, tokens);
    if (token.size() > 1) Fail(token, "unknown command (wait=, snap= and text= are known)");
  }
  // Tested before the names and without lowering, so "A" and "a" stay different keys. Invalid
  // UTF-8 falls through to the name lookup.
  if (const auto characters = DecodeUtf8(token); characters && characters->size() == 1) {
    const auto key = CharacterKey(characters->front());
    if (!key) Fail(token, "this character has no key in the display's character set");
    return tokens.push_back(ScriptToken{ScriptToken::Kind::Key, *key, 0, {}});
  }
  if (const auto key = NameKey(Lower(token))) return tokens.push_back(ScriptToken{ScriptToken::Kind::Key, *key, 0, {}});
  Fail(token, "not a key name, a single character, wait=MS, snap=NAME or text=ABC");
}

}  // namespace

// Runs of separators, also at either end, produce no empty tokens; an empty script gives an empty
// list.
std::vector<ScriptToken> ParseKeyScript(std::string_view script) {
  std::vector<ScriptToken> tokens;
  std::size_t position = 0;
  while (position < script.size()) {
    if (IsSeparator(script[position])) {
      ++position;
      continue;
    }
    std::size_t end = position;
    while (end < script.size() && !IsSeparator(script[end])) ++end;
    AppendToken(script.substr(position, end - position), tokens);
    position = end;
  }
  return tokens;
}

}  // namespace hm
