// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The choices' options on the command line: one CLI11 option per entry of the
// choices' table, on the program and on each subcommand that takes it, all
// reading into one Choices through the table (its words for a bad value).

#include <CLI/CLI.hpp>

#include "choices/Choices.hpp"

namespace hm {

// Adds the options of the entries whose uses meet use to app, reading into
// into; listenDefaults: the help gives the listener's defaults.
void AddChoiceOptions(CLI::App& app, unsigned use, Choices& into, bool listenDefaults = false);

}  // namespace hm
