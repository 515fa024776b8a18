// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The command line: harmonimeter [--headless] [--keys SCRIPT] [--snap-dir DIR]
// [--snap-end FILE] [--wav FILE] [--rate HZ] [--volume 0-100] [--fullscreen]
// [--scaling sharp|integer|fit] [--window-size WxH] [--contact-file FILE]
// [--pitch original|equal] [--a4 HZ] [--tuning T] [--hold] [--settings FILE |
// --no-settings]; the choices among them come from the choices' table
// (cli/ChoiceOptions.hpp). Subcommands (tools over the same
// services) are added to App() before Parse and recognised afterwards with
// App().got_subcommand(); the options above may also follow a subcommand.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "choices/Choices.hpp"
#include "common/ExitStatus.hpp"
#include "hosts/sdl/SdlHostSettings.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

struct Options {
  bool headless = false;
  std::string keys;                        // the key script (headless)
  std::string snapDir = ".";               // where snap=NAME writes NAME.png
  std::optional<std::string> snapEnd;      // the picture as the program ends
  std::optional<std::string> outputPng;    // a picture the application writes (draw --png), checked first
  std::optional<std::string> wav;          // the sound, as a WAV file (headless)
  SoundSettings sound;                     // --rate (of the WAV file) and the chosen volume
  bool fullscreen = false;                 // the window starts full screen (chosen)
  Scaling scaling = Scaling::Sharp;        // how the window shows the picture (chosen)
  WindowSize windowSize;                   // the window's size when not full screen (chosen)
  std::optional<std::string> contactFile;  // the About screen's contact lines
  bool soundDevice = true;                 // the window host opens the sound device (draw --window does not)
  std::optional<std::string> settingsFile; // --settings FILE
  bool noSettings = false;                 // --no-settings
  Choices given;                           // what the command line chose
  Choices chosen;                          // that over the settings file's
  std::optional<std::string> settingsRead; // the settings file read, if any
};

// The program's options that are no choices, by group, for the program and
// for the subcommands that take them.
enum RunOptionGroup : unsigned {
  kHeadlessOptions = 1,  // --headless, --keys, --snap-dir, --snap-end, --wav, --rate
  kContactOption = 2,    // --contact-file
  kSettingsOptions = 4,  // --settings, --no-settings
};
void AddRunOptions(CLI::App& app, Options& options, unsigned groups);
// --rate HZ, a whole decimal number from 8000 to 192000, into into.
CLI::Option* AddRateOption(CLI::App& app, std::uint32_t& into, const std::string& help);

class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The parser, for adding subcommands.
  CLI::App& App() { return app_; }

  // Parses the arguments, then reads the settings file for what they did not
  // give. False when the program is not to run: --help and --version (status
  // 0, text on stdout) or a bad option, argument or setting (status 2, a
  // message on stderr); exitStatus then holds the status.
  bool Parse(int argc, const char* const* argv, int& exitStatus);

  const Options& GetOptions() const { return options_; }
  // Where the command line's choices go, for the subcommands' options.
  Choices& GivenChoices() { return options_.given; }
  // The options themselves, for the subcommands' run options.
  Options& RunOptions() { return options_; }

 private:
  CLI::App app_;
  Options options_;
};

}  // namespace hm
