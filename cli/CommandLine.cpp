// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/CommandLine.hpp"

#include <iostream>

#include "app/Tuning.hpp"
#include "cli/HelpFormatter.hpp"
#include "cli/Settings.hpp"
#include "cli/WindowOptions.hpp"
#include "common/OutsideFile.hpp"
#include "common/ProgramMessage.hpp"

#include <iostream>
#include <sstream>

#include "common/StandardOutput.hpp"

namespace hm {
namespace {

constexpr const char* kDescription =
    "Harmonimeter 2.1: a reference-pitch tuner for the six-string guitar.\n"
    "Choose from the menus with the digit keys; on the tuning screen keys 1-6 sound\n"
    "the strings' reference notes. By default the program opens a window and plays\n"
    "through the sound device; --headless runs it without either, in virtual time.";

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

constexpr const char* kVersionText =
    "harmonimeter " HM_VERSION "\n"
    "Copyright (C) 2026 the Harmonimeter developers\n"
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

}  // namespace

CommandLine::CommandLine() : app_(kDescription, "harmonimeter") {
  app_.set_version_flag("--version", kVersionText, "Print the version and licence and exit");
  app_.footer(kFooter);
  app_.formatter(std::make_shared<HelpFormatter>());
  // CLI11's own messages in the program's form: "harmonimeter: ...".
  app_.failure_message([](const CLI::App*, const CLI::Error& error) {
    return ProgramMessage(error.what()) + "\nRun with --help for more information.\n";
  });

  CLI::Option* headless =
      app_.add_flag("--headless", options_.headless,
                    "Run without a window or sound device: virtual time, keys from --keys, "
                    "pictures as PNG files, sound into --wav");
  app_.add_option("--keys", options_.keys, "The key script (see below); headless only")->needs(headless);
  app_.add_option("--snap-dir", options_.snapDir, "Folder for snap=NAME pictures (default: the current folder)")
      ->needs(headless);
  app_.add_option("--snap-end", options_.snapEnd,
                  "Write the picture as the program ends, before the display leaves its graphics mode, "
                  "to this PNG file; headless only")
      ->needs(headless);
  app_.add_option("--wav", options_.wav, "Write the sound to this WAV file (16-bit mono); headless only")
      ->needs(headless);
  app_.add_option("--rate", options_.sound.sampleRate, "Samples a second of the WAV file (default 48000)")
      ->check(CLI::Range(kLowestSampleRate, kHighestSampleRate))
      ->needs(headless);
  app_.add_option("--volume", options_.sound.volume, "Loudness of the sound, 0-100 (default 25)")->check(CLI::Range(0, 100));
  app_.add_flag("--fullscreen", options_.fullscreen, "Start with the window full screen (Alt+Enter toggles it)")
      ->excludes(headless);
  app_.add_option_function<std::string>(
          "--scaling", [this](const std::string& name) { options_.scaling = *ReadScaling(name); },
          "How the window shows the picture: sharp (whole multiples, then smoothed onto the 4:3 area; "
          "the default), integer (whole multiples only, exact colours) or fit (stretched)")
      ->check(CLI::IsMember({"sharp", "integer", "fit"}))
      ->excludes(headless);
  app_.add_option_function<std::string>(
          "--window-size", [this](const std::string& text) {
            std::string fault;
            options_.windowSize = *ReadWindowSize(text, fault);
          },
          "The window's size, WIDTHxHEIGHT, 640x480 and up (default 1000x750)")
      ->check(CLI::Validator(
          [](std::string& text) {
            std::string fault;
            return ReadWindowSize(text, fault) ? std::string() : fault;
          },
          "WxH"))
      ->excludes(headless);
  app_.add_option("--contact-file", options_.contactFile,
                  "The About screen's four contact lines: a UTF-8 file of exactly four lines "
                  "(default: ~/.config/harmonimeter/contact.txt when it exists)");
  app_.add_option("--pitch", options_.pitch,
                                       "The pitch table: original (the program's own, the default) or "
                                       "equal (equal temperament at --a4)")
      ->check(CLI::IsMember({"original", "equal"}));
  app_.add_option("--a4", options_.a4, "Concert pitch A4 of equal temperament, 390-500 Hz (default 440); "
                                       "implies --pitch equal")
      ->check(CLI::Range(kLowestA4, kHighestA4));
  app_.add_option("--tuning", options_.tuning,
                  "The six strings: " + TuningPresetNames() + ", or six notes low to high such as "
                  "\"D2 A2 D3 G3 B3 E4\" (default standard)");
  app_.add_flag("--hold", options_.hold, "A string's note sounds until the next key");
  CLI::Option* settings = app_.add_option("--settings", options_.settingsFile,
                                          "Read the settings from this file (default: "
                                          "~/.config/harmonimeter/harmonimeter.conf when it exists)");
  app_.add_flag("--no-settings", options_.noSettings, "Read no settings file")->excludes(settings);
}

bool CommandLine::Parse(int argc, const char* const* argv, int& exitStatus) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // The help and the version go out through the checked standard output.
    std::ostringstream out, err;
    const int code = app_.exit(error, out, err);
    WriteStandardOutput(out.str());
    std::cerr << err.str() << std::flush;
    exitStatus = code == 0 ? 0 : kExitUsage;
    return false;
  }
  exitStatus = kExitUsage;
  if (options_.pitch == "original" && options_.a4) {
    std::cerr << ProgramMessage("--a4 is the concert pitch of equal temperament; it cannot go with --pitch original")
              << "\n";
    return false;
  }
  try {
    ApplySettingsFile(app_, options_);
  } catch (const OutsideFileError& error) {
    std::cerr << ProgramMessage(error.what()) << "\n";
    return false;
  }
  exitStatus = 0;
  return true;
}

}  // namespace hm
