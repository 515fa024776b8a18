#include "platform/headless/HeadlessHost.hpp"

#include <filesystem>

#include "lifecycle/RunTimeError.hpp"
#include "platform/headless/PngWriter.hpp"

namespace hm {

HeadlessHost::HeadlessHost(HeadlessSettings settings, Console* console)
    : settings_(std::move(settings)),
      console_(console ? console : &terminal_),
      time_(std::make_unique<VirtualTimeBase>(VirtualTimeOptions{settings_.sampleRate, settings_.wav, settings_.volume})),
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
  if (!time_->Finish()) {
    console_->WriteErrorLine("harmonimeter: the WAV file " + settings_.wav.value_or("") + " could not be written");
    outputFailed_ = true;
  }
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
