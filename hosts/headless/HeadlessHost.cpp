// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/HeadlessHost.hpp"

#include <cstdio>
#include <filesystem>

#include "hosts/headless/PngWriter.hpp"
#include "hosts/headless/SoundFileWriter.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {
namespace {

constexpr int kExitSignalBase = 128;  // the shell's status for a process a signal ended

// Throws std::runtime_error ("cannot create PATH: REASON") when the WAV file
// cannot be created.
VirtualClockOptions TimeOptions(const HeadlessSettings& settings) {
  VirtualClockOptions options;
  options.sound = settings.sound;
  if (settings.wav) options.sink = std::make_unique<SoundFileWriter>(*settings.wav, settings.sound.sampleRate);
  options.stopRequest = &StopSignals::Flag();
  return options;
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessSettings settings, Console* console)
    : settings_(std::move(settings)),
      console_(console ? console : &terminal_),
      scripted_(settings_.script, TimeOptions(settings_), [this](const std::string& name) {
        WritePicture((std::filesystem::path(settings_.snapDir) / (name + ".png")).string(), screen_.picture,
                     screen_.palette);
      }) {
  if (settings_.input) {
    input_ = std::make_unique<FileSoundInput>(*settings_.input, Time().SampleRate(),
                                              [this](std::uint64_t readySample) { scripted_.PassInputTime(readySample); });
  }
}

ProgramDevices HeadlessHost::Devices() {
  return ProgramDevices{screen_, scripted_.Keys(), Time(), Time().Engine(), *console_,
                        [this](const Picture& picture, const Palette& palette) { AtProgramEnd(picture, palette); },
                        input_.get()};
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::AtProgramEnd(const Picture& picture, const Palette& palette) {
  if (settings_.snapEnd) WritePicture(*settings_.snapEnd, picture, palette);
}

int HeadlessHost::Execute(const std::function<int()>& program) {
  const int status = program();
  const bool wavWritten = Time().Finish();
  if (!wavWritten) {
    console_->WriteErrorLine(ProgramMessage(Time().WavFailure()));
    outputFailed_ = true;
  }
  if (const int signal = StopSignals::Flag(); signal != 0) {
    std::string line = ProgramMessage(std::string("stopped by ") + StopSignals::Name(signal));
    if (settings_.wav && wavWritten) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", Time().WavSeconds());
      const std::string where = *settings_.wav == "-" ? "standard output" : *settings_.wav;
      line += "; " + where + " holds the first " + seconds + " s of sound";
    }
    console_->WriteErrorLine(line);
    return kExitSignalBase + signal;
  }
  if (input_ && !input_->Failure().empty()) {
    console_->WriteErrorLine(ProgramMessage(input_->Failure()));
    return kExitInputFault;
  }
  return status == 0 && outputFailed_ ? 1 : status;
}

void HeadlessHost::WritePicture(const std::string& path, const Picture& picture, const Palette& palette) {
  std::string error;
  if (!WritePng(path, picture, palette, error)) {
    console_->WriteErrorLine(ProgramMessage(error));
    outputFailed_ = true;
  }
}

}  // namespace hm
