// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listening screen's keys, in one table: the screen's key help, the
// listener's --help and the documentation all show this table, and the
// listener acts on a keystroke through ListenKeyFor. The keys are the
// characters typed (Shift+T is "T"); F1 is the one key without a character.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Keyboard.hpp"

namespace hm {

enum class ListenAction {
  SoundString,     // sound string n's target
  NextTuning,
  PreviousTuning,
  RaiseA4,         // by ListenKeyPress::hz
  LowerA4,
  ToggleChromatic, // the nearest string, or the nearest note of the whole scale
  NextView,        // needle and strobe, strobe, needle
  ClearHistory,
  ToggleHelp,
  End,
};

struct ListenKeyPress {
  ListenAction action;
  int string = 0;   // SoundString: 1 to 8
  double hz = 0;    // RaiseA4, LowerA4: the step
};

// One row of the table as it is shown.
struct ListenKeyRow {
  std::string_view keys;
  std::string_view does;
};

// The table, in the order it is shown.
std::span<const ListenKeyRow> ListenKeyTable();
// The table as text lines, keys padded to one column: "  1-8        sound ...".
std::string ListenKeyTableText(std::string_view indent);
// What a keystroke does on the listening screen; nothing for other keys.
std::optional<ListenKeyPress> ListenKeyFor(const Keystroke& key);

}  // namespace hm
