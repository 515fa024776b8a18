// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/CommandLine.hpp"

#include <iostream>

#include "app/Tuning.hpp"
#include "cli/ChoiceOptions.hpp"
#include "cli/HelpFormatter.hpp"
#include "cli/Settings.hpp"
#include "cli/WindowOptions.hpp"
#include "common/OutsideFile.hpp"
#include "common/ProgramMessage.hpp"
#include "common/ShownText.hpp"

#include <sstream>
#include <utility>

#include "common/StandardOutput.hpp"

namespace hm {
namespace {

// Builds the program's command-line parser and turns a parsed command line into a finished
// Options. The constructor registers the program's own options, callers may then add subcommands
// that write into the same Options, and Parse comes last. Parse lets CLI11 fill the fields,
// refuses combinations that cannot go together, lays the given choices over the settings file's,
// and derives the sound and window fields from the result.
constexpr const char* kDescription =
    "Harmonimeter 2.1: a reference-pitch tuner for the six-string guitar.\n"
    "Choose from the menus with the digit keys; on the tuning screen keys 1-6 sound\n"
    "the strings' reference notes. By default the program opens a window and plays\n"
    "through the sound device; --headless runs it without either, in virtual time.\n"
    "The choices (--pitch to --window-size) may also be kept in the settings file\n"
    "as \"key = value\" lines (pitch = equal, a4 = 442, hold = yes); the command\n"
    "line wins.";

constexpr const char* kFooter =
    "Key script (--keys): tokens separated by commas or blanks, taken in order:\n"
    "  a single character (2, a, ?), a key name (enter esc backspace tab space comma\n"
    "  left right up down home end pgup pgdn ins del f1..f10 ctrl-a..ctrl-z\n"
    "  ctrl-enter ctrl-c ctrl-break), wait=MS (virtual time passes), snap=NAME (the\n"
    "  picture into SNAPDIR/NAME.png), text=ABC (the keys A, B, C).\n"
    "  A key is pressed once the program waits (for a key or for the sound); when the\n"
    "  script is used up and the program waits for a key, the program ends.\n"
    "Exit status: 0 after a normal end, 1 after a run-time error report or a failed\n"
    "start-up check, 2 for a bad command line, key script or contact file.";

// HM_VERSION has to be a string literal, because it is joined to its neighbours at compile time.
constexpr const char* kVersionText =
    "harmonimeter " HM_VERSION "\n"
    "Copyright (C) 2026 the Harmonimeter developers\n"
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

// Whether the command line gave the run option name, to the program or to the
// chosen subcommand where it takes the headless options (play's own --wav is
// another option).
bool GivenRunOption(const CLI::App& app, const std::string& name) {
  // The parser's count is asked because the values cannot tell: --snap-dir and --rate have
  // defaults, so their fields look filled even when nobody gave them. An option that app does not
  // have comes back as null and counts as not given.
  const CLI::Option* own = app.get_option_no_throw(name);
  if (own && own->count() > 0) return true;
  for (const CLI::App* sub : app.get_subcommands())
    if (sub->get_option_no_throw("--headless") && GivenRunOption(*sub, name)) return true;
  return false;
}

}  // namespace

CLI::Option* AddRateOption(CLI::App& app, std::uint32_t& into, const std::string& help) {
  // The callback dereferences ReadWhole's result without a test. That relies on the validator
  // below, which CLI11 runs first, so text that ReadWhole refuses does not get this far.
  return app
      .add_option_function<std::string>(
          "--rate", [&into](const std::string& text) { into = *ReadWhole(text); }, help)
      ->type_name("HZ")
      ->check(CLI::Validator(
          [](std::string& text) {
            // Text that is no whole number and a number out of range get the same message: 7999
            // and 44.1k are both refused with it. The limits are spelled out in that message and
            // in the help of --rate, so a change to the constants must be made there too.
            const auto rate = ReadWhole(text);
            if (rate && *rate >= kLowestSampleRate && *rate <= kHighestSampleRate) return std::string();
            return QuotedText(text) + " is not a whole number of samples a second from 8000 to 192000";
          },
          ""));
}

// groups is a set of bits, so a subcommand can take only some of the groups. The options bind to
// the fields of options by reference: when the program and a subcommand share one Options, an
// option written in either place lands in the same field, and options must outlive app.
void AddRunOptions(CLI::App& app, Options& options, unsigned groups) {
  if (groups & kHeadlessOptions) {
    app.add_flag("--headless", options.headless,
                 "Run without a window or sound device: virtual time, keys from --keys, "
                 "pictures as PNG files, sound into --wav");
    app.add_option("--keys", options.keys, "The key script (see below); headless only")->type_name("SCRIPT");
    app.add_option("--snap-dir", options.snapDir,
                   "Folder for snap=NAME pictures (default: the current folder); headless only")
        ->type_name("DIR");
    app.add_option("--snap-end", options.snapEnd,
                   "Write the picture as the program ends, before the display leaves its graphics mode, "
                   "to this PNG file; headless only")
        ->type_name("FILE");
    app.add_option("--wav", options.wav, "Write the sound to this WAV file (16-bit mono); headless only")
        ->type_name("FILE");
    AddRateOption(app, options.sound.sampleRate, "Samples a second of the WAV file, 8000-192000 (default 48000); headless only");
  }
  if (groups & kContactOption) {
    app.add_option("--contact-file", options.contactFile,
                   "The About screen's four contact lines: a UTF-8 file of exactly four lines "
                   "(default: ~/.config/harmonimeter/contact.txt when it exists)")
        ->type_name("FILE");
  }
  if (groups & kSettingsOptions) {
    app.add_option("--settings", options.settingsFile,
                   "Read the settings from this file, and keep the choices changed while "
                   "listening in it (default: ~/.config/harmonimeter/harmonimeter.conf)")
        ->type_name("FILE");
    app.add_flag("--no-settings", options.noSettings, "Read no settings file and write none (not with --settings)");
  }
}

CommandLine::CommandLine() : app_(kDescription, "harmonimeter") {
  app_.set_version_flag("--version", kVersionText, "Print the version and licence and exit");
  // CLI11 copies the footer, the formatter and the failure message into a subcommand as it is
  // added, so they are set here, before App() can be used to add one.
  app_.footer(kFooter);
  app_.formatter(std::make_shared<HelpFormatter>());
  // CLI11's own messages in the program's form: "harmonimeter: ...".
  app_.failure_message([](const CLI::App*, const CLI::Error& error) {
    return ProgramMessage(error.what()) + "\nRun with --help for more information.\n";
  });

  // The parser now refers to members of this very object, which is why the class cannot be copied.
  AddRunOptions(app_, options_, kHeadlessOptions | kContactOption | kSettingsOptions);
  AddChoiceOptions(app_, kUseTuner, options_.given);
}

bool CommandLine::Parse(int argc, const char* const* argv, int& exitStatus) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // The help and the version go out through the checked standard output.
    std::ostringstream out, err;
    // CLI11 ends --help and --version by throwing as well, with code 0 and the text in out; errors
    // have various other codes and go to err. The line that sets exitStatus folds those codes into
    // kExitUsage.
    const int code = app_.exit(error, out, err);
    WriteStandardOutput(out.str());
    std::cerr << err.str() << std::flush;
    exitStatus = code == 0 ? 0 : kExitUsage;
    return false;
  }
  // Set before the checks, so that each early return below leaves the usage status behind; only
  // the end of the function changes it to 0.
  exitStatus = kExitUsage;
  const auto refuse = [](const std::string& message) {
    std::cerr << ProgramMessage(message) << "\n";
    return false;
  };
  // The window-only options are refused in the opposite case further down, under --headless.
  if (!options_.headless)
    for (const char* option : {"--keys", "--snap-dir", "--snap-end", "--wav", "--rate"})
      if (GivenRunOption(app_, option)) return refuse(std::string(option) + " is for headless runs: add --headless");
  if (options_.settingsFile && options_.noSettings) return refuse("--settings FILE and --no-settings cannot go together");
  // This must look at the command line alone, before the overlay: --a4 442 with --pitch original
  // is a contradiction here, while --a4 442 over a file's pitch = original is settled by Overlay
  // in favour of the command line.
  if (const std::string conflict = ConflictOf(options_.given); !conflict.empty()) {
    std::cerr << ProgramMessage("--a4 and --pitch: " + conflict) << "\n";
    return false;
  }
  if (options_.headless) {
    // The test reads given and not chosen, so a settings file with fullscreen = yes does not stop
    // a headless run; only the option itself does.
    for (const auto& [given, option] : {std::pair{options_.given.fullscreen.has_value(), "--fullscreen"},
                                        std::pair{options_.given.scaling.has_value(), "--scaling"},
                                        std::pair{options_.given.windowSize.has_value(), "--window-size"}}) {
      if (!given) continue;
      std::cerr << ProgramMessage(std::string(option) + " is for the window; it cannot go with --headless") << "\n";
      return false;
    }
  }
  try {
    // The file is read after the checks above, so a command line they refuse is reported without
    // opening it. ReadSettingsFile is also handed settingsRead, the record of which file was read.
    // A fault in the file ends the run with the usage status, like a bad option.
    options_.chosen = Overlay(options_.given, ReadSettingsFile(options_, options_.settingsRead));
  } catch (const OutsideFileError& error) {
    std::cerr << ProgramMessage(error.what()) << "\n";
    return false;
  }
  const Choices& chosen = options_.chosen;
  // Defaults are filled in only from here on, in the derived fields. given and chosen keep their
  // unset entries, so later code can still tell a choice from a default.
  options_.sound.volume = chosen.volume.value_or(kDefaultVolume);
  options_.fullscreen = chosen.fullscreen.value_or(false);
  options_.scaling = HostScaling(chosen.scaling.value_or(WindowScaling::Sharp));
  options_.windowSize = HostWindowSize(chosen.windowSize.value_or(kWindowDefault));
  exitStatus = 0;
  return true;
}

}  // namespace hm
