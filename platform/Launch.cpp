/*
 * Turns parsed options into a running program and its exit status. The tuner's contact lines are
 * loaded first, then a windowed or headless host is built, and the application runs on it. Bad
 * input caught on the way ends in one line on standard error and kExitUsage, before the
 * application starts.
 */
#include "platform/Launch.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/ContactLines.hpp"
#include "platform/headless/HeadlessHost.hpp"
#include "platform/sdl/SdlHost.hpp"

namespace hm {
namespace {

int Fail(const std::string& message) {
  std::cerr << "harmonimeter: " << message << "\n";
  return kExitUsage;
}

int RunOn(Host& host, const Application& application) {
  // Program is built inside the callback, so it lives on whichever thread Execute uses and is gone
  // before the host is.
  return host.Execute([&] {
    Program program(host);
    return program.Run(application);
  });
}

}  // namespace

int Launch(const Options& options, const Application& application) {
  if (!options.headless) {
    SdlHost host(SdlHostSettings{options.fullscreen, options.volume});
    return RunOn(host, application);
  }
  HeadlessSettings settings;
  try {
    settings.script = ParseKeyScript(options.keys);
  } catch (const KeyScriptError& error) {
    return Fail(error.what());
  }
  std::error_code error;
  std::filesystem::create_directories(options.snapDir, error);
  // An existing folder is no error to create_directories, so its false return is ignored.
  if (error || !std::filesystem::is_directory(options.snapDir))
    return Fail("snapshot folder " + options.snapDir + " cannot be made: " + error.message());
  settings.snapDir = options.snapDir;
  settings.snapEnd = options.snapEnd;
  settings.wav = options.wav;
  settings.sampleRate = options.rate;
  settings.volume = options.volume;
  // Declared outside the try so that a runtime_error from the run itself is not caught below.
  std::unique_ptr<HeadlessHost> host;
  try {
    host = std::make_unique<HeadlessHost>(std::move(settings));
  } catch (const std::runtime_error& failure) {  // the WAV file cannot be created
    return Fail(failure.what());
  }
  return RunOn(*host, application);
}

int RunTuner(const Options& options) {
  ContactLines contactLines;
  try {
    contactLines = LoadContactLines(options.contactFile);
  } catch (const OutsideFileError& error) {
    return Fail(error.what());
  }
  return Launch(options, TunerApplication(std::move(contactLines)));
}

}  // namespace hm
