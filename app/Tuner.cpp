// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Tuner.hpp"

#include <utility>

namespace hm {

// display_ is taken from s_ and not from the parameter, which has been moved from by then.
Tuner::Tuner(TunerServices services) : s_(std::move(services)), display_(s_.display) {
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    // Strings are numbered from 1 but the arrays from 0, so labels_[0] belongs to string 1.
    const OpenNote& note = s_.settings.tuning.String(static_cast<int>(i) + 1);
    labels_[i] = StringMenuLabel(static_cast<int>(i) + 1, note);
    noteMacros_[i] = StringNoteMacro(note);
  }
  s_.toneOutput.SetSustain(s_.settings.hold);
}

void Tuner::Run() {
  Step step = Step::MainMenu;
  // Each step returns the next one instead of calling it, so moving between screens does not
  // deepen the stack.
  for (;;) {
    switch (step) {
      case Step::MainMenu: step = MainMenu(); break;
      case Step::MainPrompt: step = MainPrompt(); break;
      case Step::AboutScreen: step = AboutScreen(); break;
      case Step::TuningScreen: step = TuningScreen(); break;
      case Step::TuningPrompt: step = TuningPrompt(); break;
    }
  }
}

void Tuner::CheckAfter(std::uint32_t programCounter) {
  // Moves the position just past the statement: a fault found after 1020 is reported at 1025,
  // before 1030 begins.
  At(programCounter + 5);
  s_.lifecycle.CheckNumericFault();
}

bool Tuner::MenuChoiceIs(float value, std::uint32_t programCounter) {
  At(programCounter);
  const bool equal = MenuChoice == value;
  CheckAfter(programCounter);
  return equal;
}

}  // namespace hm
