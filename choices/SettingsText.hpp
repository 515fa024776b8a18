// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings file's text, as people write such files:
//   # a comment             (at the start of a line, or after a blank)
//   tuning = C#2 G#2 C#3 F#3 A#3 D#4   # the sharps are notes, this is a comment
//   hold = Yes              (true/false, yes/no, on/off, 1/0, in any case)
//   tuning = "Drop-D"       (a quoted value may hold # and blanks)
// Keys are the choices' (ChoiceTable); the last line of a key wins. Reading
// and rewriting share this grammar, so what the program writes reads back.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "choices/Choices.hpp"

namespace hm {

struct SettingsLine {
  enum class Kind { Blank, Setting, Fault };
  Kind kind = Kind::Blank;
  std::string key;
  std::string value;
  std::string fault;
  // Where the value ends in the line (a comment after it stays when the line
  // is rewritten).
  std::size_t valueEnd = 0;
};

SettingsLine ReadSettingsLine(std::string_view line);

// Reads a settings file's text into choices. A line that is no setting, an
// unknown key, a bad value or a pair that cannot go together throws
// OutsideFileError naming source and the line.
Choices ReadSettingsText(std::string_view text, const std::string& source);

// A value as the file writes it: quoted when it must be (blanks at its ends,
// a # after a blank, a quote at its start).
std::string WriteSettingsValue(std::string_view value);

// text with each key of changes set to its value: a line of that key is
// rewritten in place (a comment after the value stays), a key with no line
// is added at the end; every other line stays as it was, byte for byte.
std::string RewriteSettingsText(std::string_view text, const std::vector<std::pair<std::string, std::string>>& changes);

}  // namespace hm
