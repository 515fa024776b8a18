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

#include "display/Display.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"
#include "lifecycle/Lifecycle.hpp"
#include "sound/MusicMacro.hpp"

namespace hm {

// The four contact texts of the About screen, chosen at deployment.
using ContactLines = std::array<std::string, 4>;

struct TunerServices {
  Display& display;
  MusicMacro& music;
  KeyInput& keys;
  LineInput& lineInput;
  Lifecycle& lifecycle;
  ContactLines contactLines;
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

  // Marks the call site about to run.
  void At(std::uint32_t programCounter) { s_.lifecycle.At(programCounter); }
  // CheckNumericFault after the statement at programCounter.
  void CheckAfter(std::uint32_t programCounter);
  // MenuChoice compared with a number, followed by its check.
  bool MenuChoiceIs(float value, std::uint32_t programCounter);

  TunerServices s_;
  Display& display_;
  float MenuChoice = 0.0f;
  std::string KeyText;
};

}  // namespace hm
