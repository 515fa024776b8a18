// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/KeyScript.hpp"

namespace hm {
namespace {

// Checks ParseKeyScript from both sides with two tables of scripts. Accepted scripts are compared
// with the whole list of tokens they should give, built by the small helpers here, each of which
// fills the one value its kind of token uses. Rejected scripts must throw KeyScriptError with the
// offending token quoted in the message.
ScriptToken Key(std::uint8_t code, KeyId id = KeyId::Character) {
  return ScriptToken{ScriptToken::Kind::Key, Keystroke{code, id}, 0, {}};
}
ScriptToken Wait(std::uint32_t milliseconds) { return ScriptToken{ScriptToken::Kind::Wait, {}, milliseconds, {}}; }
ScriptToken Snap(std::string name) { return ScriptToken{ScriptToken::Kind::Snap, {}, 0, std::move(name)}; }

TEST(KeyScript, ScriptsGiveTheirTokensInOrder) {
  struct Case {
    const char* script;
    std::vector<ScriptToken> tokens;
  };
  // Commas, spaces and tabs all separate tokens, and empty stretches between them give none. Ctrl
  // with a letter gives its place in the alphabet, so ctrl-z is 26. A text token becomes one key
  // per character and is split at its first equals sign only, so text=a=b types a, = and b.
  const Case cases[] = {
      {"", {}},
      {" , ,,  ", {}},
      {"2", {Key('2')}},
      {"2,1,1", {Key('2'), Key('1'), Key('1')}},
      {"2 1\t3", {Key('2'), Key('1'), Key('3')}},
      {"a,?,=,-", {Key('a'), Key('?'), Key('='), Key('-')}},
      {"enter,esc,backspace,tab,space,comma", {Key(13), Key(27), Key(8), Key(9), Key(32), Key(44)}},
      {"ENTER,Esc", {Key(13), Key(27)}},
      {"left,right,up,down", {Key(0, KeyId::Left), Key(0, KeyId::Right), Key(0, KeyId::Up), Key(0, KeyId::Down)}},
      {"home,end,pgup,pgdn,ins,del",
       {Key(0, KeyId::Home), Key(0, KeyId::End), Key(0, KeyId::PageUp), Key(0, KeyId::PageDown),
        Key(0, KeyId::Insert), Key(0, KeyId::Delete)}},
      {"f1,f5,f10", {Key(0, KeyId::F1), Key(0, KeyId::F5), Key(0, KeyId::F10)}},
      {"ctrl-a,ctrl-z,ctrl-c,ctrl-enter", {Key(1), Key(26), Key(3), Key(10)}},
      {"ctrl-break", {Key(0, KeyId::Break)}},
      {"wait=0,wait=250", {Wait(0), Wait(250)}},
      {"wait=3600000", {Wait(3'600'000)}},
      {"snap=tuning,snap=a-b_c.1", {Snap("tuning"), Snap("a-b_c.1")}},
      {"text=12", {Key('1'), Key('2')}},
      {"text=1E39,enter", {Key('1'), Key('E'), Key('3'), Key('9'), Key(13)}},
      {"text=a=b", {Key('a'), Key('='), Key('b')}},
      {"\xC3\xA9", {Key(0x82)}},  // e acute is byte 130 of the display's character set
      {"2,snap=tuning,wait=100,1", {Key('2'), Snap("tuning"), Wait(100), Key('1')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(ParseKeyScript(c.script), c.tokens);
  }
}

TEST(KeyScript, BadTokensAreRejectedWithTheirName) {
  struct Case {
    const char* script;
    // The quotation marks belong to the expected text, so a message naming only part of the token,
    // or a longer one, does not match.
    const char* named;  // the message names this token
  };
  // Several rows sit just outside an accepted range: f0 and f11 around f1 to f10, and 3600001 one
  // above the longest wait. The 23-digit wait does not fit in 64 bits and must be refused as well,
  // not wrapped to a small number.
  const Case cases[] = {
      {"2,bogus,1", "\"bogus\""},
      {"f11", "\"f11\""},
      {"f0", "\"f0\""},
      {"ctrl-", "\"ctrl-\""},
      {"ctrl-1", "\"ctrl-1\""},
      {"ctrl-ab", "\"ctrl-ab\""},
      {"wait=", "\"wait=\""},
      {"wait=-5", "\"wait=-5\""},
      {"wait=1.5", "\"wait=1.5\""},
      {"wait=3600001", "\"wait=3600001\""},
      {"wait=99999999999999999999999", "\"wait=99999999999999999999999\""},
      {"snap=", "\"snap=\""},
      {"snap=../x", "\"snap=../x\""},
      {"snap=a/b", "\"snap=a/b\""},
      {"snap=.hidden", "\"snap=.hidden\""},
      {"text=", "\"text=\""},
      {"jump=3", "\"jump=3\""},
      {"\x01", "\"\\x01\""},  // shown escaped
      {"\xFF", "\"\\xff\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},  // the euro sign is not in the character set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      ParseKeyScript(c.script);
      // Reached only when the parser did not throw. It records the failure without leaving the
      // loop, so the remaining scripts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const KeyScriptError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace hm
