// harmonimeter: the command line, the host it chooses, and the program on it.

#include "cli/CommandLineTools.hpp"
#include "cli/CommandLine.hpp"
#include "cli/Launch.hpp"

int main(int argc, char** argv) {
  hm::CommandLine commandLine;
  hm::CommandLineTools tools(commandLine.App());
  int status = 0;
  if (!commandLine.Parse(argc, argv, status)) return status;
  if (tools.Chosen()) return tools.Run(commandLine.GetOptions());
  return hm::RunTuner(commandLine.GetOptions());
}
