// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/CommandLineTools.hpp"

#include <iostream>

#include "app/Commands.hpp"
#include "listen/ListenApplication.hpp"
#include "app/ReferenceTones.hpp"
#include "cli/Launch.hpp"
#include "cli/Settings.hpp"
#include "common/RunTimeError.hpp"
#include "hosts/headless/PngWriter.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {
namespace {

// Declares the draw, play, tones and listen subcommands to CLI11 and, once the command line is
// parsed, turns what they stored into a run. The constructor ties the options to members, parsing
// fills those, and Run hands over to the handler of the subcommand that was parsed. draw, play and
// listen go through Launch, which picks the host; tones computes its table and prints it without a
// host. Mistakes the handlers find in the arguments end in UsageFailure, before anything is
// launched.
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
    "One row per string, string 1 (the highest) first: the string, its open note,\n"
    "the equal-tempered frequency (at the concert pitch A4, 440 Hz unless --a4 says\n"
    "otherwise) of the tone the tuner sounds for it, one octave above the open\n"
    "string, the frequency the program plays, and the difference in cents.";

constexpr const char* kPlayFooter =
    "Each MACRO is one music macro string, played in order with the settings (octave,\n"
    "length, tempo, articulation, mode) kept from one to the next. The program ends\n"
    "once everything queued has played. A run-time error stops at its macro with the\n"
    "report \"Error N  at pgm-ctr: S \" (S: the macro's position) and exit status 1.";

// The sample line can be checked by hand: 0.550 s is 55 steps of 10 ms, and 110.250 Hz lies 1200 *
// log2(110.250 / 110) = 3.93 cents above A2.
constexpr const char* kListenFooter =
    "Listens to the sound input and shows the pitch heard against the strings of\n"
    "the tuning (--tuning, as for the tuner), or with --chromatic against the\n"
    "nearest note of the whole scale. The targets are equal temperament at A4\n"
    "(--a4, default 440 Hz) unless --pitch original makes them the notes the tuner\n"
    "plays, an octave down. Keys: 1-6 sound that string's target; Esc or Q ends.\n"
    "The window listens to a capture device (the default one, or --input NAME);\n"
    "--headless reads --input-wav FILE (WAV, FLAC, Ogg ...) in virtual time instead,\n"
    "with wait=MS in --keys letting MS of the input pass, and ends with the file.\n"
    "--print writes one line per 10 ms step: the time in seconds, the frequency in\n"
    "Hz, the nearest note and the cents off it (\"0.550 110.250 A2 +3.93\"); \"-\"\n"
    "for the last three while nothing steady is heard.";

// Hands back the status so that a handler can report and leave in one return statement. Standard
// error keeps the message out of the tables and listings on standard output.
int UsageFailure(const std::string& message) {
  std::cerr << ProgramMessage(message) << "\n";
  return kExitUsage;
}

}  // namespace

// CLI11 keeps references to the members given here and writes to them while parsing, so this
// object must stay at its address until the parse is over. app owns the subcommands and must
// outlive the pointers kept to them.
CommandLineTools::CommandLineTools(CLI::App& app) {
  draw_ = app.add_subcommand("draw", "Run graphics statements and write (or show) the picture");
  draw_->footer(kDrawFooter);
  draw_->add_option("--png", png_, "Write the finished picture to this PNG file (640x350)");
  draw_->add_flag("--window", window_, "Show the picture in a window until a key is pressed");
  draw_->add_option("statement", statements_, "One statement per argument (see below)")->required();

  play_ = app.add_subcommand("play", "Play music macro strings, or render them to a WAV file");
  play_->footer(kPlayFooter);
  play_->add_option("--wav", wav_, "Render the sound in virtual time into this WAV file instead of playing it");
  play_->add_option("--rate", rate_, "Samples a second of the WAV file (default 48000)")
      ->check(CLI::Range(kLowestSampleRate, kHighestSampleRate));
  play_->add_option("--volume", volume_, "Loudness, 0-100 (default 25)")->check(CLI::Range(0, 100));
  play_->add_flag("--entries", entries_,
                  "Print every queued note as: divisor sound_ticks silence_ticks (an equal-tempered "
                  "divisor with four decimals)");
  play_->add_option("macro", macros_, "One music macro string per argument")->required();
  play_->fallthrough();

  tones_ = app.add_subcommand("tones", "Print the strings' reference tones for the current settings");
  tones_->footer(kTonesFooter);
  // Options that tones does not know itself, such as --a4, are passed up to the program's parser,
  // so they may stand after the subcommand's name.
  tones_->fallthrough();

  listen_ = app.add_subcommand("listen", "Listen to a string and show its pitch against the tuning");
  listen_->footer(kListenFooter);
  listen_->add_flag("--chromatic", chromatic_, "Show the nearest note of the whole scale, not the nearest string");
  listen_->add_flag("--print", print_, "Print one line per analysis step (every 10 ms of input) on standard output");
  CLI::Option* device = listen_->add_option("--input", inputDevice_, "The capture device to listen to (default: the system's)")
                               ->type_name("NAME");
  CLI::Option* list = listen_->add_flag("--list-inputs", listInputs_, "Print the capture devices and exit");
  CLI::Option* wav = listen_->add_option("--input-wav", inputWav_,
                                         "With --headless: listen to this sound file (WAV, FLAC, Ogg; any rate "
                                         "from 8000 to 192000 Hz) in virtual time")
                          ->type_name("FILE");
  // Together with the next line this covers all three pairs, since CLI11 records an exclusion on
  // both options: at most one of --input, --list-inputs and --input-wav gets past the parser.
  device->excludes(list)->excludes(wav);
  list->excludes(wav);
  listen_->fallthrough();
}

bool CommandLineTools::Chosen() const {
  return draw_->parsed() || play_->parsed() || tones_->parsed() || listen_->parsed();
}

// Expects Chosen() to be true: tones is the remaining case, so with no subcommand parsed the tone
// table would be printed.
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
    // The whole list is parsed before Launch, so a mistake in the last statement is reported
    // before a window opens or a picture is written.
    for (const std::string& argument : statements_) command.statements.push_back(ParseDrawStatement(argument));
  } catch (const UsageError& error) {
    return UsageFailure(std::string("draw: ") + error.what());
  }
  if (png_) {
    // The path is captured by value because the callback travels with the command into
    // DrawApplication and must not lean on this object. It has no result to return, so a failed
    // write leaves as an exception.
    command.savePicture = [path = *png_](const Picture& picture, const Palette& palette) {
      std::string error;
      if (!WritePng(path, picture, palette, error)) throw OutputError(error);
    };
  }
  command.window = window_;
  // Starts from default options and copies over only what a picture needs, so the program's other
  // options do not reach this run. The host follows --window alone: with just --png the run is
  // headless.
  Options options;
  options.headless = !window_;
  // Lets Launch check the path for clashes and, when headless, for being writable; the writing
  // itself is done by savePicture.
  options.outputPng = png_;
  options.soundDevice = false;  // a picture to look at: no sound device is opened
  options.fullscreen = programOptions.fullscreen;
  options.scaling = programOptions.scaling;
  options.windowSize = programOptions.windowSize;
  return Launch(options, DrawApplication(std::move(command)));
}

int CommandLineTools::RunPlay(const Options& programOptions) const {
  Options options;
  // --wav alone decides the host: with a file the sound is rendered headless, without one it is
  // played through the SDL host.
  options.headless = wav_.has_value();
  options.wav = wav_;
  options.sound = programOptions.sound;
  // Both overrides come after the program's sound settings are copied, and apply only when given,
  // so an absent --rate or --volume leaves those settings as they are.
  if (rate_) options.sound.sampleRate = *rate_;
  if (volume_) options.sound.volume = *volume_;
  return Launch(options, PlayApplication(PlayCommand{macros_, entries_, ChosenPitchTable(programOptions)}));
}

int CommandLineTools::RunTones(const Options& options) const {
  Tuning tuning;
  try {
    tuning = ChosenTuning(options);
  } catch (const SettingError& error) {
    return UsageFailure(error.what());
  }
  std::cout << ReferenceToneTable(tuning, ChosenPitchTable(options), options.a4.value_or(kStandardA4));
  // The table may sit in the stream's buffer until here, so a full disk might show only now.
  // Flushing first lets the stream's state decide the exit status.
  std::cout.flush();
  return std::cout ? 0 : 1;
}

int CommandLineTools::RunListen(const Options& options) const {
  if (listInputs_) {
    if (options.headless) return UsageFailure("listen: --list-inputs lists the capture devices of the window, not of --headless");
    // wanted stays false: Launch then asks the SDL host for a listing and not for an open device,
    // and the application handed over has nothing to do.
    SoundInputChoice list;
    list.listDevices = true;
    return Launch(options, [](ProgramServices&) {}, list);
  }
  // These three tests tie each source to its host. Past them a headless run has a file and no
  // device name, and a windowed run has no file; its device may be unnamed, which means the
  // default one.
  if (options.headless && inputDevice_) return UsageFailure("listen: --input NAME is a capture device of the window, not of --headless");
  if (options.headless && !inputWav_) return UsageFailure("listen --headless needs --input-wav FILE, the sound to listen to");
  if (!options.headless && inputWav_) return UsageFailure("listen: --input-wav FILE is read by the headless host: add --headless");
  ListenSettings settings;
  try {
    settings.tuning = ChosenTuning(options);
  } catch (const SettingError& error) {
    return UsageFailure(error.what());
  }
  // Without a pitch choice the targets are equal-tempered here, whereas play and tones leave the
  // function's own default in place.
  settings.pitchTable = ChosenPitchTable(options, /*defaultEqual=*/true);
  settings.chromatic = chromatic_;
  settings.print = print_;
  return Launch(options, ListenApplication(std::move(settings)), SoundInputChoice{true, inputDevice_, inputWav_});
}

}  // namespace hm
