// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Standard output, checked: a write that fails (a full disk, a closed file) is
// remembered with the system's reason, and the program's end says so and fails
// instead of ending as though everything had been written.

#include <string_view>

namespace hm {

// Writes bytes to standard output and flushes them. False when that failed;
// the first failure's reason is kept for FinishStandardOutput.
bool WriteStandardOutput(std::string_view bytes);

// Flushes and closes standard output (std::cout included). When that, or any
// earlier write, failed, says "harmonimeter: cannot write to standard output:
// REASON" on standard error and returns 1 in place of a status of 0; otherwise
// returns status as it is. Call once, as the program ends.
int FinishStandardOutput(int status);

}  // namespace hm
