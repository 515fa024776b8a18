// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Outside text (a setting's value, a key token, a file name) as a message may
// show it: control bytes and bytes that are not UTF-8 written as \x1b, \x00,
// so that nothing from outside moves the terminal's cursor, changes its
// colours or cuts the message short; at most kShownCharacters characters,
// then "…".

#include <string>
#include <string_view>

namespace hm {

inline constexpr std::size_t kShownCharacters = 60;

// text, escaped and shortened as above.
std::string ShownText(std::string_view text);
// A file name, escaped the same way but never shortened: the reader needs
// the whole of it to find the file.
std::string ShownName(std::string_view name);
// The same between double quotes: "\"drop-d\"".
std::string QuotedText(std::string_view text);

}  // namespace hm
