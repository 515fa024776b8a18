// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/CommandLineTools.hpp"

#include <iostream>

#include "app/Commands.hpp"
#include "listen/ListenApplication.hpp"
#include "listen/ListenKeys.hpp"
#include "app/ReferenceTones.hpp"
#include "cli/FileClashes.hpp"
#include "choices/Applications.hpp"
#include "cli/ChoiceOptions.hpp"
#include "cli/Launch.hpp"
#include "cli/Settings.hpp"
#include "cli/SettingsWriter.hpp"
#include "common/RunTimeError.hpp"
#include "hosts/headless/PngWriter.hpp"
#include "common/ProgramMessage.hpp"
#include "common/StandardOutput.hpp"

namespace hm {
namespace {

constexpr const char* kDrawFooter =
    "Statements, one argument each, run in order on a fresh 640x350 picture:\n"
    "  point X Y [COLOUR]             a point (colour 15 when none is given)\n"
    "  circle X Y R [COLOUR [ASPECT [START END]]]\n"
    "                                 a circle, an ellipse or an arc (radians)\n"
    "  macro TEXT                     a graphics macro string\n"
    "  color FG [BG]                  the text colour and the background\n"
    "  locate ROW COL                 the text cursor (1-25, 1-80)\n"
    "  print TEXT | print; TEXT       text, with or without ending the line\n"
    "  cls                            clear the picture\n"
    "Numbers are decimal reals. A run-time error stops at its statement with the\n"
    "report \"Error N  at pgm-ctr: S \" (S: the statement's position) and exit\n"
    "status 1.";

constexpr const char* kTonesFooter =
    "Header lines start with \"#\". Then one row per string, string 1 first: the\n"
    "string, its open note, the equal-tempered frequency (at the concert pitch A4,\n"
    "440 Hz unless --a4 says otherwise) of the tone the tuner sounds for it, one\n"
    "octave above the open string, the frequency the program plays, and the\n"
    "difference in cents. For a tuning the tuning screen cannot sound (not six\n"
    "strings, or one outside C1 to B7) a header line says so, and the rows are the\n"
    "listener's targets, at the strings' own pitch, and the tones its keys sound.";

constexpr const char* kPlayFooter =
    "Each MACRO is one music macro string, played in order with the settings (octave,\n"
    "length, tempo, articulation, mode) kept from one to the next. The program ends\n"
    "once everything queued has played. A run-time error stops at its macro with the\n"
    "report \"Error N  at pgm-ctr: S \" (S: the macro's position) and exit status 1.";

constexpr const char* kListenFooter =
    "Listens to the sound input and shows the pitch heard against the strings of\n"
    "the tuning (--tuning: 4 to 8 strings from B0 to C8), or with --chromatic\n"
    "against the nearest note of the whole scale. The targets are equal\n"
    "temperament at A4 (--a4, default 440 Hz) unless --pitch original makes them\n"
    "the notes the tuner plays, an octave down. The keys of the listening screen\n"
    "are below; choices changed with keys are kept in the settings file (not with\n"
    "--no-settings).\n"
    "The window listens to a capture device (the default one, or --input NAME);\n"
    "--headless reads --input-wav FILE (WAV, FLAC, Ogg ...) in virtual time instead,\n"
    "with wait=MS in --keys letting MS of the input pass, and ends with the file.\n"
    "--print writes one line per 10 ms step: the time in seconds, the frequency in\n"
    "Hz, the nearest note and the cents off it (\"0.550 110.250 A2 +3.93\"); \"-\"\n"
    "for the last three while nothing steady is heard.\n"
    "\n"
    "Keys of the listening screen (each change shows at once and is kept in the\n"
    "settings file):\n";

int UsageFailure(const std::string& message) {
  std::cerr << ProgramMessage(message) << "\n";
  return kExitUsage;
}

}  // namespace

CommandLineTools::CommandLineTools(CLI::App& app, Options& options) {
  Choices& given = options.given;
  draw_ = app.add_subcommand("draw", "Run graphics statements and write (or show) the picture");
  draw_->footer(kDrawFooter);
  draw_->add_option("--png", png_, "Write the finished picture to this PNG file (640x350)");
  draw_->add_flag("--window", window_, "Show the picture in a window until a key is pressed");
  AddChoiceOptions(*draw_, kUseWindow, given);
  draw_->add_option("statement", statements_, "One statement per argument (see below)")->required();

  play_ = app.add_subcommand("play", "Play music macro strings, or render them to a WAV file");
  play_->footer(kPlayFooter);
  play_->add_option("--wav", wav_, "Render the sound in virtual time into this WAV file instead of playing it");
  AddRateOption(*play_, playRate_, "Samples a second of the WAV file, 8000-192000 (default 48000)");
  AddChoiceOptions(*play_, kUsePlay, given);
  AddRunOptions(*play_, options, kSettingsOptions);
  play_->add_flag("--entries", entries_,
                  "Print every queued note as: divisor sound_ticks silence_ticks (an equal-tempered "
                  "divisor with four decimals)");
  play_->add_option("macro", macros_, "One music macro string per argument")->required();


  tones_ = app.add_subcommand("tones", "Print the strings' reference tones for the current settings");
  tones_->footer(kTonesFooter);
  AddChoiceOptions(*tones_, kUseTones, given);
  AddRunOptions(*tones_, options, kSettingsOptions);


  listen_ = app.add_subcommand("listen", "Listen to a string and show its pitch against the tuning");
  listen_->footer(std::string(kListenFooter) + ListenKeyTableText("  "));
  AddChoiceOptions(*listen_, kUseListen, given, /*listenDefaults=*/true);
  AddRunOptions(*listen_, options, kHeadlessOptions | kSettingsOptions);
  listen_->add_flag("--print", print_, "Print one line per analysis step (every 10 ms of input) on standard output");
  CLI::Option* device = listen_->add_option("--input", inputDevice_, "The capture device to listen to (default: the system's)")
                               ->type_name("NAME");
  CLI::Option* list = listen_->add_flag("--list-inputs", listInputs_, "Print the capture devices and exit");
  CLI::Option* wav = listen_->add_option("--input-wav", inputWav_,
                                         "With --headless: listen to this sound file (WAV, FLAC, Ogg; any rate "
                                         "from 8000 to 192000 Hz) in virtual time")
                          ->type_name("FILE");
  device->excludes(list)->excludes(wav);
  list->excludes(wav);

}

bool CommandLineTools::Chosen() const {
  return draw_->parsed() || play_->parsed() || tones_->parsed() || listen_->parsed();
}

int CommandLineTools::Run(const Options& options) const {
  if (draw_->parsed()) return RunDraw(options);
  if (play_->parsed()) return RunPlay(options);
  if (listen_->parsed()) return RunListen(options);
  return RunTones(options);
}

int CommandLineTools::RunDraw(const Options& programOptions) const {
  if (!png_ && !window_) return UsageFailure("draw: --png FILE is required (or --window)");
  DrawCommand command;
  try {
    for (const std::string& argument : statements_) command.statements.push_back(ParseDrawStatement(argument));
  } catch (const UsageError& error) {
    return UsageFailure(std::string("draw: ") + error.what());
  }
  if (png_) {
    command.savePicture = [path = *png_](const Picture& picture, const Palette& palette) {
      WritePng(path, picture, palette);
    };
  }
  command.window = window_;
  Options options;
  options.headless = !window_;
  options.outputPng = png_;
  options.soundDevice = false;  // a picture to look at: no sound device is opened
  options.sound = programOptions.sound;
  options.fullscreen = programOptions.fullscreen;
  options.scaling = programOptions.scaling;
  options.windowSize = programOptions.windowSize;
  return Launch(options, DrawApplication(std::move(command)));
}

int CommandLineTools::RunPlay(const Options& programOptions) const {
  if (const auto refusal = StandardOutputRefusal({{"--entries", entries_}, {"--wav -", wav_ == "-"}}); !refusal.empty())
    return UsageFailure("play: " + refusal);
  Options options;
  options.headless = wav_.has_value();
  options.wav = wav_;
  options.sound = programOptions.sound;
  if (play_->get_option("--rate")->count() > 0) options.sound.sampleRate = playRate_;
  return Launch(options, PlayApplication(BuildPlayCommand(programOptions.chosen, macros_, entries_)));
}

int CommandLineTools::RunTones(const Options& options) const {
  WriteStandardOutput(BuildToneTable(options.chosen));
  return 0;
}

int CommandLineTools::RunListen(const Options& options) const {
  if (listInputs_) {
    if (options.headless) return UsageFailure("listen: --list-inputs lists the capture devices of the window, not of --headless");
    SoundInputChoice list;
    list.listDevices = true;
    return Launch(options, [](ProgramServices&) {}, list);
  }
  if (options.headless && inputDevice_) return UsageFailure("listen: --input NAME is a capture device of the window, not of --headless");
  if (options.headless && !inputWav_) return UsageFailure("listen --headless needs --input-wav FILE, the sound to listen to");
  if (!options.headless && inputWav_) return UsageFailure("listen: --input-wav FILE is read by the headless host: add --headless");
  if (const auto refusal = StandardOutputRefusal({{"--print", print_}, {"--wav -", options.wav == "-"}}); !refusal.empty())
    return UsageFailure("listen: " + refusal);
  std::optional<SettingsWriter> writer;
  if (const auto path = SettingsWritePath(options)) writer.emplace(*path, !options.settingsFile);
  ListenSettings settings = BuildListenSettings(options.chosen, writer ? &*writer : nullptr);
  settings.print = print_;
  return Launch(options, ListenApplication(std::move(settings)), SoundInputChoice{true, inputDevice_, inputWav_});
}

}  // namespace hm
