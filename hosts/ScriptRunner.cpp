// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/ScriptRunner.hpp"

namespace hm {

ScriptRunner::ScriptRunner(std::vector<ScriptToken> tokens, VirtualClock& time, TypeAheadBuffer& typeAhead,
                           SnapWriter writeSnap)
    : tokens_(std::move(tokens)), time_(time), typeAhead_(typeAhead), writeSnap_(std::move(writeSnap)) {}

void ScriptRunner::Press(const Keystroke& key) {
  if (key.key == KeyId::Break) {
    typeAhead_.PressBreak();
  } else {
    typeAhead_.Press(key);  // dropped when 15 keys wait, as on the real keyboard
  }
}

bool ScriptRunner::RunNextToken() {
  const ScriptToken& token = tokens_[next_++];
  switch (token.kind) {
    case ScriptToken::Kind::Key:
      Press(token.key);
      return true;
    case ScriptToken::Kind::Wait:
      waitDeadline_ = time_.NowSamples() + time_.SamplesFromMilliseconds(token.milliseconds);
      break;
    case ScriptToken::Kind::Snap:
      writeSnap_(token.name);
      break;
  }
  return false;
}

bool ScriptRunner::WhileWaitingForKey() {
  for (;;) {
    if (waitDeadline_) {
      // Nothing but the script presses keys, so the wait runs to its end.
      time_.RunUntil([] { return false; }, *waitDeadline_);
      waitDeadline_.reset();
    }
    if (next_ == tokens_.size()) return false;
    if (RunNextToken()) return true;
  }
}

void ScriptRunner::WhileWaitingForSound(const std::function<bool()>& condition) {
  for (;;) {
    if (waitDeadline_) {
      if (time_.RunUntil(condition, *waitDeadline_)) return;  // the program goes on; the wait stays pending
      waitDeadline_.reset();
      if (condition()) return;  // both ended together: the program goes on before the next token
    }
    if (next_ == tokens_.size()) return;
    RunNextToken();  // a key goes to the type-ahead; the program stays blocked
  }
}

void ScriptRunner::WhileWaitingForInput(std::uint64_t readySample) {
  for (;;) {
    if (waitDeadline_) {
      if (*waitDeadline_ > readySample) return;  // the block arrives first; the wait stays pending
      time_.RunUntil([] { return false; }, *waitDeadline_);
      waitDeadline_.reset();
    }
    if (next_ == tokens_.size()) return;
    if (RunNextToken()) return;  // the program goes on with this block, then looks at its keys
  }
}

}  // namespace hm
