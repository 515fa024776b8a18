// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tuner application: its screens and their control flow, a short sequence of
// service calls. It holds only MenuChoice and KeyText.
//
// Program counter: every call site of the application has a fixed number, passed
// to the lifecycle (At) just before the call, so a run-time error names the place
// it came from. The numbers are 10 apart in program order within each step, and
// each step starts at its own thousand: MainMenu 1000, MainPrompt 2000,
// AboutScreen 3000, TuningScreen 4000, TuningPrompt 5000, and the selection cycle
// of string k at 6000 + 100 (k - 1). A CheckNumericFault made after a statement
// has the statement's number + 5.

#include <array>
#include <cstdint>
#include <string>

#include "app/Tuning.hpp"
#include "display/Display.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"
#include "lifecycle/Lifecycle.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {

// The four contact texts of the About screen, chosen at deployment.
using ContactLines = std::array<std::string, 4>;

// What the tuner plays: the tuning of its six strings and whether a string's
// note is held until the next key (by default it sounds for its length).
struct TunerSettings {
  Tuning tuning = ParseTuning("standard");
  bool hold = false;
};

struct TunerServices {
  Display& display;
  MusicMacro& music;
  ToneOutput& toneOutput;
  KeyInput& keys;
  LineInput& lineInput;
  Lifecycle& lifecycle;
  ContactLines contactLines;
  TunerSettings settings;
};

class Tuner {
 public:
  explicit Tuner(TunerServices services);
  // Runs from MainMenu until EndProgram (which throws ProgramEnd) or a run-time error.
  void Run();

 private:
  enum class Step { MainMenu, MainPrompt, AboutScreen, TuningScreen, TuningPrompt };

  Step MainMenu();
  Step MainPrompt();
  Step AboutScreen();
  Step TuningScreen();
  Step TuningPrompt();
  void SelectionCycle(int stringIndex);
  // With --hold: the lit string's note ends and the string rests again.
  void EndHeldString();

  // Marks the call site about to run.
  void At(std::uint32_t programCounter) { s_.lifecycle.At(programCounter); }
  // CheckNumericFault after the statement at programCounter.
  void CheckAfter(std::uint32_t programCounter);
  // MenuChoice compared with a number, followed by its check.
  bool MenuChoiceIs(float value, std::uint32_t programCounter);

  TunerServices s_;
  Display& display_;
  // Each string's menu label and note macro, string 1 first (as kStringTable).
  std::array<std::string, 6> labels_;
  std::array<std::string, 6> noteMacros_;
  int heldString_ = -1;  // the index of the string whose note is held, -1 none
  float MenuChoice = 0.0f;
  std::string KeyText;
};

}  // namespace hm
