// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's exit statuses, whichever host or tool ends it.

namespace hm {

inline constexpr int kExitNormal = 0;
// A run-time error was reported, a start-up check failed, or an output file
// (or standard output) could not be written.
inline constexpr int kExitFailure = 1;
// A bad option, argument, key script or contact file.
inline constexpr int kExitUsage = 2;
// A headless run whose input file could not be read to its end.
inline constexpr int kExitInputFault = 2;
// A signal ended the program: this plus its number, as a shell reports it.
inline constexpr int kExitSignalBase = 128;

}  // namespace hm
