#include "hosts/headless/HeadlessHost.hpp"

#include <filesystem>

#include "common/RunTimeError.hpp"
#include "hosts/headless/PngWriter.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {

HeadlessHost::HeadlessHost(HeadlessSettings settings, Console* console)
    : settings_(std::move(settings)),
      console_(console ? console : &terminal_),
      time_(std::make_unique<VirtualClock>(VirtualClockOptions{settings_.sound, settings_.wav})),
      keyboard_(*this),
      runner_(settings_.script, *time_, typeAhead_,
              [this](const std::string& name) {
                WritePicture((std::filesystem::path(settings_.snapDir) / (name + ".png")).string(), screen_.picture,
                             screen_.palette);
              }) {
  // The time base calls this only when the condition does not hold yet.
  time_->SetBeforeWait([this](const std::function<bool()>& condition) { runner_.WhileWaitingForSound(condition); });
}

ProgramDevices HeadlessHost::Devices() {
  return ProgramDevices{screen_, keyboard_, *time_, time_->Engine(), *console_,
                        [this](const Picture& picture, const Palette& palette) { AtProgramEnd(picture, palette); }};
}

HeadlessHost::~HeadlessHost() = default;

Keystroke HeadlessHost::ScriptKeyboard::WaitKeystroke() {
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
    console_->WriteErrorLine(ProgramMessage("the WAV file " + settings_.wav.value_or("") + " could not be written"));
    outputFailed_ = true;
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
