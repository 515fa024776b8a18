// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The start-up checks: the facts of the platform the program needs and the
// message for the first check that fails. The messages are written exactly as
// given, nothing before or after them, and the program then ends (status 1).

#include <optional>
#include <string_view>

namespace hm {

inline constexpr std::string_view kOldSystemMessage = "Requires DOS #2.XX/3.XX";
inline constexpr std::string_view kNoMemoryMessage = "Program too big to fit in memory";
inline constexpr std::string_view kNoCoprocessorMessage = "Missing numeric co-processor";

struct StartUpFacts {
  // The operating system's major version: on Linux the kernel's ("6" for 6.1.0).
  unsigned osMajorVersion = 0;
  // Whether the program's working storage (every service's state) could be obtained.
  bool storageObtained = true;
  // The arithmetic is the processor's own, so a numeric unit is always there.
  bool coprocessorPresent = true;
};

// The kernel's major version from uname; 0 when it cannot be read.
unsigned ReadOsMajorVersion();

// The message of the first failing check, in the order system version, memory,
// co-processor; none when the program can run. The program demands no
// co-processor, so that check never fails.
std::optional<std::string_view> FailedStartUpCheck(const StartUpFacts& facts);

}  // namespace hm
