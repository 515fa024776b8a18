// SPDX-License-Identifier: GPL-2.0-or-later
// harmonimeter: the command line, the host it chooses, and the program on it.

#include "cli/CommandLine.hpp"
#include "cli/CommandLineTools.hpp"
#include "cli/Launch.hpp"
#include "common/StandardDescriptors.hpp"
#include "common/StandardOutput.hpp"

namespace {

int Run(int argc, char** argv) {
  hm::CommandLine commandLine;
  hm::CommandLineTools tools(commandLine.App(), commandLine.RunOptions());
  int status = 0;
  if (!commandLine.Parse(argc, argv, status)) return status;
  if (tools.Chosen()) return tools.Run(commandLine.GetOptions());
  return hm::RunTuner(commandLine.GetOptions());
}

}  // namespace

// What went to standard output (--help, --version, play --entries, a report in
// text mode) is checked last: a failed write gives status 1.
int main(int argc, char** argv) {
  hm::OpenClosedStandardDescriptors();
  return hm::FinishStandardOutput(Run(argc, argv));
}
