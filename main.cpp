// harmonimeter: the command line, the host it chooses, and the program on it.

#include "platform/CommandLine.hpp"
#include "platform/Launch.hpp"

int main(int argc, char** argv) {
  hm::CommandLine commandLine;
  int status = 0;
  if (!commandLine.Parse(argc, argv, status)) return status;
  return hm::RunTuner(commandLine.GetOptions());
}
