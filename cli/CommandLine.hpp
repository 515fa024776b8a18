#pragma once
// The command line: harmonimeter [--headless] [--keys SCRIPT] [--snap-dir DIR]
// [--snap-end FILE] [--wav FILE] [--rate HZ] [--volume 0-100] [--fullscreen]
// [--contact-file FILE]. Subcommands (tools over the same services) are added
// to App() before Parse and recognised afterwards with App().got_subcommand().

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "sound/SoundEngine.hpp"

namespace hm {

inline constexpr int kExitUsage = 2;  // a bad option, argument, key script or contact file

struct Options {
  bool headless = false;
  std::string keys;                        // the key script (headless)
  std::string snapDir = ".";               // where snap=NAME writes NAME.png
  std::optional<std::string> snapEnd;      // the picture as the program ends
  std::optional<std::string> wav;          // the sound, as a WAV file (headless)
  SoundSettings sound;                     // --rate (of the WAV file) and --volume (0-100)
  bool fullscreen = false;                 // the window starts full screen
  std::optional<std::string> contactFile;  // the About screen's contact lines
};

class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The parser, for adding subcommands.
  CLI::App& App() { return app_; }

  // Parses the arguments. False when the program is not to run: --help and
  // --version (status 0, text on stdout) or a bad option or argument (status 2,
  // a message on stderr); exitStatus then holds the status.
  bool Parse(int argc, const char* const* argv, int& exitStatus);

  const Options& GetOptions() const { return options_; }

 private:
  CLI::App app_;
  Options options_;
};

}  // namespace hm
