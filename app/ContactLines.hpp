// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ContactLines setting: the About screen's four contact texts, chosen at
// deployment. They come from the file named on the command line, else from
// the user's harmonimeter/contact.txt (found as common/ConfigFiles.hpp says:
// $XDG_CONFIG_HOME, ~/.config, $XDG_CONFIG_DIRS), else from built-in defaults
// that name no one.
//
// The file is UTF-8 with one text a line (LF or CR LF; a byte-order mark at its
// start is skipped), exactly four lines. Every character must
// have a glyph in the display's character set that the text output draws (no
// control characters), and every text fits the About box: 24 characters at most.

#include <optional>
#include <string>

#include "app/Tuner.hpp"
#include "common/OutsideFile.hpp"

namespace hm {

inline constexpr std::string_view kContactFileName = "contact.txt";
inline constexpr std::size_t kContactLineCount = 4;
inline constexpr std::size_t kContactLineWidth = 24;

ContactLines DefaultContactLines();

// Checks the file's text and gives back its four lines in the display's character
// set. Throws OutsideFileError; fileName is used only in the message.
ContactLines ParseContactFile(const std::string& text, const std::string& fileName);

// The setting for this run: contactFile when given (it must be a regular file),
// else the user's configuration file when there is one, else the defaults. Both
// files are read as outside files (common/OutsideFile.hpp). Throws OutsideFileError.
ContactLines LoadContactLines(const std::optional<std::string>& contactFile);

}  // namespace hm
