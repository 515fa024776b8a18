// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/HeadlessHost.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "hosts/headless/PngWriter.hpp"
#include "hosts/headless/SoundFileWriter.hpp"
#include "common/ProgramMessage.hpp"
#include "common/RunTimeError.hpp"

namespace hm {
namespace {

// Throws std::runtime_error ("cannot create PATH: REASON") when the WAV file
// cannot be created.
VirtualClockOptions TimeOptions(const HeadlessSettings& settings) {
  VirtualClockOptions options;
  options.sound = settings.sound;
  try {
    if (settings.wav) options.sink = std::make_unique<SoundFileWriter>(*settings.wav, settings.sound.sampleRate);
  } catch (const std::runtime_error&) {
    // A signal that interrupts the creation surfaces as an ordinary runtime_error; the flag tells
    // the two apart.
    if (const int signal = StopSignals::Flag(); signal != 0) throw StoppedBeforeRun(signal);
    throw;
  }
  // The flag's address, not its value, so that the clock sees a signal that arrives during the
  // run.
  options.stopRequest = &StopSignals::Flag();
  return options;
}

}  // namespace

// SIGTERM (15) gives 128 + 15 = 143.
StoppedBeforeRun::StoppedBeforeRun(int signal)
    : std::runtime_error("stopped by " + StopSignals::Name(signal)), status_(kExitSignalBase + signal) {}

// The member order matters: TimeOptions reads settings_ after the move into it, with stopSignals_
// already in place, and the snapshot callback reads screen_, which is declared before scripted_.
HeadlessHost::HeadlessHost(HeadlessSettings settings, Console* console)
    : settings_(std::move(settings)),
      console_(console ? console : &terminal_),
      scripted_(settings_.script, TimeOptions(settings_), [this](const std::string& name) {
        WritePicture((std::filesystem::path(settings_.snapDir) / (name + ".png")).string(), screen_.picture,
                     screen_.palette);
      }) {
  screen_.keep = settings_.keepShownPictures ||
                 std::any_of(settings_.script.begin(), settings_.script.end(),
                             [](const ScriptToken& token) { return token.kind == ScriptToken::Kind::Snap; });
  if (settings_.input) {
    // Made after scripted_, whose clock gives the output rate and whose PassInputTime runs the
    // script while a block is awaited.
    input_ = std::make_unique<FileSoundInput>(*settings_.input, Time().SampleRate(),
                                              [this](std::uint64_t readySample) { scripted_.PassInputTime(readySample); });
  }
}

// The devices refer to this host's own members, so the host must outlive the program using them;
// the input is null when no file was named.
ProgramDevices HeadlessHost::Devices() {
  return ProgramDevices{screen_, scripted_.Keys(), Time(), Time().Engine(), *console_,
                        [this](const Picture& picture, const Palette& palette) { AtProgramEnd(picture, palette); },
                        input_.get()};
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::AtProgramEnd(const Picture& picture, const Palette& palette) {
  // Uses the picture handed over, not screen_, so it works even when no shown pictures are kept.
  if (settings_.snapEnd) WritePicture(*settings_.snapEnd, picture, palette);
}

int HeadlessHost::Execute(const std::function<int()>& program) {
  const int status = program();
  // The sound is finished before the signal is looked at, so the stop message claims only a WAV
  // that was completed.
  const bool wavWritten = Time().Finish();
  if (!wavWritten) {
    console_->WriteErrorLine(ProgramMessage(Time().WavFailure()));
    outputFailed_ = true;
  }
  // A stop signal outranks the input's fault and the program's own status.
  if (const int signal = StopSignals::Flag(); signal != 0) {
    std::string line = ProgramMessage("stopped by " + StopSignals::Name(signal));
    if (settings_.wav && wavWritten) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", Time().WavSeconds());
      const std::string where = *settings_.wav == "-" ? "standard output" : *settings_.wav;
      line += "; " + where + " holds the first " + seconds + " s of sound";
    }
    console_->WriteErrorLine(line);
    return kExitSignalBase + signal;
  }
  // The readings stand: a short file is only told of, once.
  if (input_ && input_->Failure().empty() && !input_->EndsEarly().empty()) console_->WriteErrorLine(ProgramMessage(input_->EndsEarly()));
  if (input_ && !input_->Failure().empty()) {
    console_->WriteErrorLine(ProgramMessage(input_->Failure()));
    return kExitInputFault;
  }
  // A failed output changes only a normal status; a program that already reports an error keeps
  // its own number.
  return status == kExitNormal && outputFailed_ ? kExitFailure : status;
}

// A picture that cannot be written does not end the run: the reason is printed at once, and
// outputFailed_ keeps it for Execute's status.
void HeadlessHost::WritePicture(const std::string& path, const Picture& picture, const Palette& palette) {
  try {
    WritePng(path, picture, palette);
  } catch (const OutputError& error) {
    console_->WriteErrorLine(ProgramMessage(error.what()));
    outputFailed_ = true;
  }
}

}  // namespace hm
