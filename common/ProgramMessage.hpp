// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every message the program writes about itself on standard error starts with
// its name, the way command-line programs name themselves.

#include <string>
#include <string_view>

namespace hm {

inline constexpr std::string_view kProgramName = "harmonimeter";

// "harmonimeter: " followed by text.
inline std::string ProgramMessage(std::string_view text) {
  std::string message(kProgramName);
  message += ": ";
  message += text;
  return message;
}

}  // namespace hm
