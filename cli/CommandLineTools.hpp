#pragma once
// The `draw` and `play` subcommands on the program's command line:
//   harmonimeter draw [--png FILE] [--window] STATEMENT...
//   harmonimeter play [--wav FILE] [--rate HZ] [--volume 0-100] [--entries] MACRO...

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.hpp"

namespace hm {

class CommandLineTools {
 public:
  // Adds the subcommands to the program's parser.
  explicit CommandLineTools(CLI::App& app);

  // True when the command line chose one of them.
  bool Chosen() const;
  // Runs the chosen one; the exit status (2 for a statement that is not one of the language's).
  int Run() const;

 private:
  int RunDraw() const;
  int RunPlay() const;

  CLI::App* draw_;
  CLI::App* play_;
  std::vector<std::string> statements_;
  std::optional<std::string> png_;
  bool window_ = false;
  std::vector<std::string> macros_;
  std::optional<std::string> wav_;
  SoundSettings sound_;
  bool entries_ = false;
};

}  // namespace hm
