// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the key script at the places where the headless program blocks, by one
// rule: a key token is pressed only once the program has blocked (waiting for a
// key, or for the tone output); after a key press the program runs until it
// blocks again before the next token is taken.
//   - Blocked on a key with none typed ahead: tokens run until one presses a key.
//     When the script is used up first, the program is to end as if its window
//     were closed.
//   - Blocked on the tone output: key tokens go into the type-ahead (the program
//     stays blocked, so the next token is taken at once) until the script is used
//     up or a wait is cut short because the program's wait is over.
//   - wait=MS lets MS of virtual time pass, across blocks: when the program's wait
//     for the tone output ends first, the program goes on and the rest of the wait
//     continues at its next block.
//   - Blocked on sound input (the next block arrives at a later sample of
//     virtual time): tokens run until one presses a key or a wait reaches past
//     the block's arrival; the program then reads the block and sees the key
//     when it next looks. A wait lasts across the blocks that arrive during it.
//   - snap=NAME writes the picture at once.
// Single-threaded: everything runs on the program's thread, inside its waits.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/TypeAheadBuffer.hpp"
#include "hosts/KeyScript.hpp"
#include "hosts/VirtualClock.hpp"

namespace hm {

class ScriptRunner {
 public:
  // Writes the picture as now shown under this name.
  using SnapWriter = std::function<void(const std::string& name)>;

  ScriptRunner(std::vector<ScriptToken> tokens, VirtualClock& time, TypeAheadBuffer& typeAhead,
               SnapWriter writeSnap);

  // The program waits for a key and none is typed ahead: runs tokens until one
  // has pressed a key (true), or the script is used up (false).
  bool WhileWaitingForKey();
  // The program waits for the tone output until condition holds (it does not
  // hold now): runs tokens as the rule says; the caller then lets time pass
  // until the condition holds.
  void WhileWaitingForSound(const std::function<bool()>& condition);
  // The program waits for sound input that arrives at readySample: runs
  // tokens as the rule says; the caller then lets time pass to readySample.
  void WhileWaitingForInput(std::uint64_t readySample);

 private:
  void Press(const Keystroke& key);
  // Takes the next token and does what it says; true when it pressed a key.
  bool RunNextToken();

  std::vector<ScriptToken> tokens_;
  std::size_t next_ = 0;
  VirtualClock& time_;
  TypeAheadBuffer& typeAhead_;
  SnapWriter writeSnap_;
  std::optional<std::uint64_t> waitDeadline_;  // sample position where the pending wait ends
};

}  // namespace hm
