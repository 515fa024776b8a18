// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/BrowserHost.hpp"

#include <algorithm>
#include <string>

#include "common/CodePage437.hpp"
#include "common/ExitStatus.hpp"
#include "common/RunTimeError.hpp"
#include "hosts/browser/PageBridge.hpp"

namespace hm {
namespace {

// The console's code page 437 bytes as the page's UTF-8 (line ends kept).
std::string ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    // Made unsigned first, since a byte such as 0xE1 is negative where char is signed.
    const auto code = static_cast<std::uint8_t>(byte);
    AppendUtf8(text, code == '\n' || code == '\r' ? code : CodePage437ToUnicode(code));
  }
  return text;
}

}  // namespace

BrowserHost::BrowserHost(const SoundSettings& sound, std::uint32_t inputRate) : clock_(sound), keyboard_(typeAhead_, clock_) {
  // At rate 0 input_ stays null, and Devices hands that null on to the program.
  if (inputRate != 0) input_ = std::make_unique<PageSoundInput>(inputRate, clock_);
}

ProgramDevices BrowserHost::Devices() {
  return ProgramDevices{screen_, keyboard_, clock_, clock_.Engine(), console_, {}, input_.get()};
}

int BrowserHost::Execute(const std::function<int()>& program) {
  const int status = program();
  // A sound input fault only replaces a normal exit; any other status the program returned is
  // kept.
  return status == kExitNormal && input_ && !input_->FaultToShow().empty() ? kExitFailure : status;
}

void BrowserHost::PressKey(const Keystroke& key) {
  typeAhead_.Press(key);
  WakeProgram();
}

void BrowserHost::PressBreak() {
  typeAhead_.PressBreak();
  WakeProgram();
}

void BrowserHost::Close() {
  // The type-ahead is closed first because closing the clock wakes the program.
  typeAhead_.Close();
  clock_.Close();
}

bool BrowserHost::PageScreen::EnterMode9() {
  PageSetGraphics(true);
  return true;
}

void BrowserHost::PageScreen::Show(const Picture& shown, const Palette& shownPalette) {
  picture = shown;
  std::copy(shownPalette.entries.begin(), shownPalette.entries.end(), palette.begin());
  palette[16] = shownPalette.border;
  PageShowPicture();
}

void BrowserHost::PageScreen::ReturnToTextMode() { PageSetGraphics(false); }

Keystroke BrowserHost::PageKeyboard::WaitKeystroke() {
  // A sound buffer in which ticks ran wakes this sleep too, without a key. The loop then finds
  // nothing to take and sleeps again, giving KeyGoesOn instead of Key because the same wait
  // continues.
  for (PageWait reason = PageWait::Key;; reason = PageWait::KeyGoesOn) {
    if (clock_.Closed()) throw ProgramClosed();
    if (const auto key = typeAhead_.TryTake()) return *key;
    SleepUntilWoken(reason);
  }
}

std::optional<Keystroke> BrowserHost::PageKeyboard::TryKeystroke() {
  // Keys still queued are not delivered once the page has closed.
  if (clock_.Closed()) throw ProgramClosed();
  return typeAhead_.TryTake();
}

void BrowserHost::PageConsole::Write(std::string_view bytes) {
  // back() needs at least one byte, and an empty write leaves lineOpen_ as it was.
  if (bytes.empty()) return;
  PageWriteText(ToUtf8(bytes));
  lineOpen_ = bytes.back() != '\n';
}

void BrowserHost::PageConsole::WriteErrorLine(std::string_view line) { PageWriteError(ToUtf8(line)); }

void BrowserHost::PageConsole::Finish() {
  // Going through Write clears lineOpen_, so a second Finish adds no further line end.
  if (lineOpen_) Write("\n");
}

}  // namespace hm
