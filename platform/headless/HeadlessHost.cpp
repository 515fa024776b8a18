/*
 * Runs a program with a script at the keyboard, virtual time for its sound and PNG files for its
 * pictures. The constructor wires these together so that a program blocked on a key or on sound
 * hands control to the script runner. A picture or sound file that cannot be written does not stop
 * the program: it sets outputFailed_, which Execute weighs into the exit status.
 */
#include "platform/headless/HeadlessHost.hpp"

#include <cstdio>
#include <filesystem>

#include "lifecycle/RunTimeError.hpp"
#include "platform/headless/PngWriter.hpp"

namespace hm {
namespace {

constexpr int kExitSignalBase = 128;  // the shell's status for a process a signal ended

VirtualTimeOptions TimeOptions(const HeadlessSettings& settings) {
  VirtualTimeOptions options;
  options.sampleRate = settings.sampleRate;
  options.wavPath = settings.wav;
  options.volume = settings.volume;
  // A pointer, not the value, so that a signal arriving later can still be seen.
  options.stopRequest = &StopSignals::Flag();
  return options;
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessSettings settings, Console* console)
    : settings_(std::move(settings)),
      console_(console ? console : &terminal_),
      time_(std::make_unique<VirtualTimeBase>(TimeOptions(settings_))),
      keyboard_(*this),
      runner_(settings_.script, *time_, typeAhead_,
              [this](const std::string& name) {
                WritePicture((std::filesystem::path(settings_.snapDir) / (name + ".png")).string(), screen_.picture,
                             screen_.palette);
              }) {
  // The time base calls this only when the condition does not hold yet.
  time_->SetBeforeWait([this](const std::function<bool()>& condition) {
    beforeBlock_();
    runner_.WhileWaitingForSound(condition);
  });
}

HeadlessHost::~HeadlessHost() = default;

Keystroke HeadlessHost::ScriptKeyboard::WaitKeystroke() {
  // Called even when a key already waits, before the buffer is looked at.
  host_.beforeBlock_();
  if (const auto key = host_.typeAhead_.TryTake()) return *key;
  // Blocked: the script runs until it presses a key; used up, the program ends.
  if (host_.runner_.WhileWaitingForKey()) {
    if (const auto key = host_.typeAhead_.TryTake()) return *key;
  }
  throw ProgramClosed();
}

void HeadlessHost::AtProgramEnd(const Picture& picture, const Palette& palette) {
  if (settings_.snapEnd) WritePicture(*settings_.snapEnd, picture, palette);
}

int HeadlessHost::Execute(const std::function<int()>& program) {
  const int status = program();
  // Finished before the signal is reported, because the message depends on whether the sound file
  // was completed.
  const bool wavWritten = time_->Finish();
  if (!wavWritten) {
    console_->WriteErrorLine("harmonimeter: " + time_->WavFailure());
    outputFailed_ = true;
  }
  if (const int signal = StopSignals::Flag(); signal != 0) {
    std::string line = std::string("harmonimeter: stopped by ") + StopSignals::Name(signal);
    if (settings_.wav && wavWritten) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", time_->WavSeconds());
      const std::string where = *settings_.wav == "-" ? "standard output" : *settings_.wav;
      line += "; " + where + " holds the first " + seconds + " s of sound";
    }
    console_->WriteErrorLine(line);
    // A signal overrides the program's own status and outputFailed_: SIGINT, number 2, gives 130.
    return kExitSignalBase + signal;
  }
  // Failed output only turns success into 1; a program status of 3 stays 3.
  return status == 0 && outputFailed_ ? 1 : status;
}

void HeadlessHost::WritePicture(const std::string& path, const Picture& picture, const Palette& palette) {
  std::string error;
  if (!WritePng(path, picture, palette, error)) {
    console_->WriteErrorLine("harmonimeter: " + error);
    outputFailed_ = true;
  }
}

}  // namespace hm
