// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Launch.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/ContactLines.hpp"
#include "app/TunerApplication.hpp"
#include "cli/FileClashes.hpp"
#include "cli/Settings.hpp"
#include "choices/Applications.hpp"
#include "common/ShownText.hpp"
#include "hosts/headless/HeadlessHost.hpp"
#include "hosts/headless/OutputFile.hpp"
#include "cli/SdlHostLoader.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {
namespace {

// Starts an application on the SDL host or the headless host. Launch first refuses clashing files,
// then either loads the SDL module or prepares the headless host from the key script, snapshot
// folder and outputs, and both ways end in RunOn. RunTuner builds the tuner from the choices and
// contact lines and goes through Launch too. Bad input goes to Fail, which prints it and returns
// kExitUsage, while an SDL host that cannot be loaded gives kExitFailure.
int Fail(const std::string& message) {
  std::cerr << ProgramMessage(message) << "\n";
  return kExitUsage;
}

}  // namespace

int Launch(const Options& options, const Application& application, const SoundInputChoice& input) {
  // Comes before a folder, device or WAV file is made or opened, so a refused run leaves existing
  // files as they were.
  if (const std::string refusal = RunFileRefusal(options, input.file); !refusal.empty()) return Fail(refusal);
  if (!options.headless) {
    SdlCaptureRequest capture;
    if (input.wanted) capture = SdlCaptureRequest{SdlCaptureRequest::Kind::Open, input.device};
    // Set after Open, so that a listing wins if both are asked for.
    if (input.listDevices) capture.kind = SdlCaptureRequest::Kind::List;
    std::unique_ptr<Host> host;
    try {
      host = LoadSdlHost(SdlHostSettings{options.fullscreen, options.windowSize, options.scaling, options.sound,
                                         options.soundDevice, capture});
    } catch (const OutsideError& error) {
      std::cerr << ProgramMessage(std::string(error.what()) + "; to run without a window or sound device use --headless")
                << "\n";
      return kExitFailure;
    }
    return RunOn(*host, application);
  }
  HeadlessSettings settings;
  try {
    settings.script = ParseKeyScript(options.keys);
  } catch (const KeyScriptError& error) {
    return Fail(OutsideError("--keys", std::nullopt, error.Fault()).what());
  }
  std::error_code error;
  std::filesystem::create_directories(options.snapDir, error);
  if (error || !std::filesystem::is_directory(options.snapDir))
    return Fail("snapshot folder " + options.snapDir + " cannot be made: " + error.message());
  // The WAV file is not in this list: creating it falls to the HeadlessHost constructor, whose
  // failure is caught below.
  std::vector<std::optional<std::string>> outputs{options.snapEnd, options.outputPng};
  // Reads settings.script, so it has to stay ahead of the move into the host.
  for (const ScriptToken& token : settings.script)
    if (token.kind == ScriptToken::Kind::Snap) outputs.push_back((std::filesystem::path(options.snapDir) / (token.name + ".png")).string());
  for (const auto& output : outputs) {
    if (!output) continue;
    if (const std::string fault = OutputFile::CheckWritable(*output); !fault.empty()) return Fail(fault);
  }
  settings.snapDir = options.snapDir;
  settings.snapEnd = options.snapEnd;
  settings.keepShownPictures = false;  // only the script's snapshots read them
  settings.wav = options.wav;
  settings.sound = options.sound;
  if (input.wanted) settings.input = input.file;
  std::unique_ptr<HeadlessHost> host;
  try {
    host = std::make_unique<HeadlessHost>(std::move(settings));
  } catch (const StoppedBeforeRun& stop) {
    // This stop brings its own exit status, unlike the failures below, which count as usage
    // errors.
    std::cerr << ProgramMessage(stop.what()) << "\n";
    return stop.Status();
  } catch (const std::runtime_error& failure) {  // the WAV file cannot be created, the input file read
    return Fail(failure.what());
  }
  // Outside the try block, so that an exception from the run itself is not reported as a bad input
  // file.
  return RunOn(*host, application);
}

int RunTuner(const Options& options) {
  std::string notice;
  std::optional<Application> tuner;
  try {
    tuner = BuildTuner(options.chosen, LoadContactLines(options.contactFile), options.given.tuning.has_value(), notice);
  } catch (const OutsideFileError& error) {
    return Fail(error.what());
  }
  // A notice does not stop the start. It is printed under the name of the settings file that was
  // read, or under "saved settings" when there is none.
  if (!notice.empty()) std::cerr << ProgramMessage(ShownName(options.settingsRead.value_or("saved settings")) + ": " + notice) << "\n";
  return Launch(options, *tuner);
}

}  // namespace hm
