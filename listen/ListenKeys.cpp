// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenKeys.hpp"

#include <algorithm>

namespace hm {
namespace {

// Both steps are in Hz.
constexpr double kA4Step = 1, kA4FineStep = 0.1;

// "+" needs Shift on many keyboards, so "=" beside it does the same; the fine
// steps are the characters Shift gives on the keys of "." and ",".
constexpr ListenKeyRow kRows[] = {
    {"1-8", "sound that string's target at the string's own pitch"},
    {"T / Shift+T", "next / previous tuning"},
    {"+ (=) / -", "A4 up / down 1 Hz (equal temperament)"},
    {"> / <", "A4 up / down 0.1 Hz (Shift+. / Shift+,)"},
    {"C", "nearest string, or nearest note of the whole scale"},
    {"S", "needle and strobe, strobe only, needle only"},
    {"H", "clear the history"},
    {"? or F1", "show or hide these keys"},
    {"Esc or Q", "end"},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const ListenKeyRow> ListenKeyTable() { return kRows; }

// Two passes: the first finds the widest keys text, the second pads each row to it. The widest is
// "T / Shift+T" with 11 characters, so the descriptions start 13 characters after the indent and
// "1-8" gets 10 blanks.
std::string ListenKeyTableText(std::string_view indent) {
  std::size_t width = 0;
  for (const ListenKeyRow& row : kRows) width = std::max(width, row.keys.size());
  std::string text;
  for (const ListenKeyRow& row : kRows) {
    text += indent;
    text += row.keys;
    // width is the largest size in the table, so this unsigned subtraction cannot wrap below zero.
    text.append(width + 2 - row.keys.size(), ' ');
    text += row.does;
    text += '\n';
  }
  return text;
}

std::optional<ListenKeyPress> ListenKeyFor(const Keystroke& key) {
  // F1 carries no character, so it has to be matched before the next line turns such keys away.
  if (key.key == KeyId::F1) return ListenKeyPress{ListenAction::ToggleHelp};
  if (key.key != KeyId::Character) return std::nullopt;
  const std::uint8_t c = key.code;
  // The character becomes the string's number, counted from 1: '3' gives 3, not the index 2.
  if (c >= '1' && c <= '8') return ListenKeyPress{ListenAction::SoundString, c - '0'};
  switch (c) {
    case 't': return ListenKeyPress{ListenAction::NextTuning};
    case 'T': return ListenKeyPress{ListenAction::PreviousTuning};
    // The 0 fills the string field, which only SoundString uses, so that the step lands in hz.
    case '+': case '=': return ListenKeyPress{ListenAction::RaiseA4, 0, kA4Step};
    case '-': return ListenKeyPress{ListenAction::LowerA4, 0, kA4Step};
    case '>': return ListenKeyPress{ListenAction::RaiseA4, 0, kA4FineStep};
    case '<': return ListenKeyPress{ListenAction::LowerA4, 0, kA4FineStep};
    case 'c': case 'C': return ListenKeyPress{ListenAction::ToggleChromatic};
    case 's': case 'S': return ListenKeyPress{ListenAction::NextView};
    case 'h': case 'H': return ListenKeyPress{ListenAction::ClearHistory};
    case '?': return ListenKeyPress{ListenAction::ToggleHelp};
    case 'q': case 'Q': case kKeyEscape: return ListenKeyPress{ListenAction::End};
    default: return std::nullopt;
  }
}

}  // namespace hm
