// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The subcommands on the program's command line:
//   harmonimeter draw [--png FILE] [--window] STATEMENT...
//   harmonimeter play [--wav FILE] [--rate HZ] [--volume 0-100] [--entries] MACRO...
//   harmonimeter tones [--pitch P] [--a4 HZ] [--tuning T]
//   harmonimeter listen [--chromatic] [--print] [--input NAME | --list-inputs | --input-wav FILE] [choices]
// Each subcommand takes the choices it uses (cli/ChoiceOptions.hpp); the
// program's own options (--headless, the settings file) may follow its name.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.hpp"

namespace hm {

class CommandLineTools {
 public:
  // Adds the subcommands to the program's parser.
  // options: where the options read to (CommandLine::RunOptions).
  CommandLineTools(CLI::App& app, Options& options);

  // True when the command line chose one of them.
  bool Chosen() const;
  // Runs the chosen one with the program's options; the exit status (2 for a
  // statement that is not one of the language's or a bad setting).
  int Run(const Options& options) const;

 private:
  int RunDraw(const Options& options) const;
  int RunPlay(const Options& options) const;
  int RunTones(const Options& options) const;
  int RunListen(const Options& options) const;

  CLI::App* draw_;
  CLI::App* play_;
  CLI::App* tones_;
  CLI::App* listen_;
  std::vector<std::string> statements_;
  std::optional<std::string> png_;
  bool window_ = false;
  std::vector<std::string> macros_;
  std::optional<std::string> wav_;
  std::uint32_t playRate_ = 0;
  bool entries_ = false;
  bool print_ = false;
  bool listInputs_ = false;
  std::optional<std::string> inputDevice_;
  std::optional<std::string> inputWav_;
};

}  // namespace hm
