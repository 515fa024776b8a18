// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The scripted virtual-time host: what the headless host and the page's
// key-script hook (hosts/browser/KeyScriptRun.hpp) both are underneath.
// Virtual time (VirtualClock), the key script's runner (ScriptRunner) wired in
// before every wait for the tone output, and the keyboard whose waits run the
// script. The host around it brings the screen, the console and the files.

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/KeyScript.hpp"
#include "hosts/ScriptRunner.hpp"
#include "hosts/VirtualClock.hpp"
#include "platform/Keyboard.hpp"
#include "platform/TypeAheadBuffer.hpp"

namespace hm {

class ScriptedHost {
 public:
  // writeSnap writes the picture now shown for snap=NAME. Throws what the
  // clock's options throw (a WAV file that cannot be created).
  ScriptedHost(std::vector<ScriptToken> script, VirtualClockOptions time, ScriptRunner::SnapWriter writeSnap);
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  // A wait for a key takes what is typed ahead, else runs the script until it
  // presses one; a script used up ends the program as if its window were
  // closed (ProgramClosed).
  Keyboard& Keys() { return keyboard_; }
  VirtualClock& Time() { return time_; }
  TypeAheadBuffer& TypeAhead() { return typeAhead_; }
  // The program waits for sound input that arrives at readySample: the
  // script runs as its rule says, then time passes to readySample.
  void PassInputTime(std::uint64_t readySample);

 private:
  class ScriptKeyboard final : public Keyboard {
   public:
    explicit ScriptKeyboard(ScriptedHost& host) : host_(host) {}
    Keystroke WaitKeystroke() override;
    // What the script has typed ahead; the script itself runs only in waits.
    std::optional<Keystroke> TryKeystroke() override { return host_.typeAhead_.TryTake(); }

   private:
    ScriptedHost& host_;
  };

  TypeAheadBuffer typeAhead_;
  VirtualClock time_;
  ScriptKeyboard keyboard_;
  ScriptRunner runner_;
};

}  // namespace hm
