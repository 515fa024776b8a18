// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/ScriptedHost.hpp"

#include "common/RunTimeError.hpp"

namespace hm {

ScriptedHost::ScriptedHost(std::vector<ScriptToken> script, VirtualClockOptions time,
                           ScriptRunner::SnapWriter writeSnap)
    : time_(std::move(time)), keyboard_(*this), runner_(std::move(script), time_, typeAhead_, std::move(writeSnap)) {
  // The clock calls this only when the condition does not hold yet.
  time_.SetBeforeWait([this](const std::function<bool()>& condition) { runner_.WhileWaitingForSound(condition); });
}

void ScriptedHost::PassInputTime(std::uint64_t readySample) {
  runner_.WhileWaitingForInput(readySample);
  time_.RunUntil([] { return false; }, readySample);
}

Keystroke ScriptedHost::ScriptKeyboard::WaitKeystroke() {
  if (const auto key = host_.typeAhead_.TryTake()) return *key;
  // Blocked: the script runs until it presses a key; used up, the program ends.
  if (host_.runner_.WhileWaitingForKey()) {
    if (const auto key = host_.typeAhead_.TryTake()) return *key;
  }
  throw ProgramClosed();
}

}  // namespace hm
