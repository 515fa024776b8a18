#include "hosts/browser/BrowserHost.hpp"

#include <emscripten.h>

#include <stdexcept>

#include "display/CodePage437.hpp"
#include "lifecycle/RunTimeError.hpp"

namespace hm {
namespace {

// The page's side of the host (web/page.js sets these up on the module).
// Sleeps until WakeProgram; reason 1 begins a wait for a key, 3 goes on with one,
// 2 is a wait for the tone output (the page shows tests what the program waits for).
EM_ASYNC_JS(void, SleepUntilWoken, (int reason), {
  Module.hmPage.waiting(reason);
  await new Promise(resolve => { Module.hmWake = resolve; });
  Module.hmPage.waiting(0);
});
constexpr int kWaitForKey = 1;
constexpr int kWaitForSound = 2;
constexpr int kStillWaitingForKey = 3;
EM_JS(void, WakeProgram, (), {
  const wake = Module.hmWake;
  Module.hmWake = null;
  if (wake) wake();  // the program resumes once the page's current event is over
});
EM_JS(void, PageShowPicture, (), { Module.hmPage.showPicture(); });
EM_JS(void, PageSetGraphics, (int graphics), { Module.hmPage.setGraphics(graphics !== 0); });
EM_JS(void, PageWriteText, (const char* utf8), { Module.hmPage.writeText(UTF8ToString(utf8)); });
EM_JS(void, PageWriteError, (const char* utf8), { Module.hmPage.writeError(UTF8ToString(utf8)); });

// Code page 437 bytes as UTF-8, for the page's text.
std::string ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const char32_t c = byte == '\n' || byte == '\r' ? static_cast<char32_t>(byte) : CodePage437ToUnicode(static_cast<std::uint8_t>(byte));
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

}  // namespace

BrowserHost::BrowserHost(const BrowserHostSettings& settings)
    : keyboard_(*this),
      timeBase_(*this, SoundSettings{settings.sampleRate, settings.volume}),
      samples_(kMaxRenderFrames),
      floats_(kMaxRenderFrames) {}

int BrowserHost::Execute(const std::function<int()>& program) { return program(); }

void BrowserHost::PressKey(const Keystroke& key) {
  typeAhead_.Press(key);
  WakeProgram();
}

void BrowserHost::PressBreak() {
  typeAhead_.PressBreak();
  WakeProgram();
}

void BrowserHost::Close() {
  closed_ = true;
  typeAhead_.Close();
  timeBase_.engine.StopFastTicks();
  timeBase_.engine.SpeakerOff();
  WakeProgram();
}

void BrowserHost::Render(std::size_t frames) {
  frames = std::min(frames, kMaxRenderFrames);
  SoundEngine& engine = timeBase_.engine;
  const std::uint64_t before = engine.TickCount();
  engine.Render(samples_.data(), frames);
  for (std::size_t i = 0; i < frames; ++i) floats_[i] = static_cast<float>(samples_[i]) / 32768.0f;
  if (engine.TickCount() != before) WakeProgram();
}

bool BrowserHost::PageScreen::EnterMode9() {
  PageSetGraphics(1);
  return true;
}

void BrowserHost::PageScreen::Show(const Picture& shown, const Palette& palette) {
  picture = shown;
  std::copy(palette.entries.begin(), palette.entries.end(), paletteBytes.begin());
  paletteBytes[16] = palette.border;
  PageShowPicture();
}

void BrowserHost::PageScreen::ReturnToTextMode() { PageSetGraphics(0); }

Keystroke BrowserHost::PageKeyboard::WaitKeystroke() {
  host_.beforeBlock_();
  for (int reason = kWaitForKey;; reason = kStillWaitingForKey) {
    if (host_.closed_) throw ProgramClosed();
    if (const auto key = host_.typeAhead_.TryTake()) return *key;
    SleepUntilWoken(reason);
  }
}

void BrowserHost::StreamTimeBase::StartFastTicks(TickHandler& handler) {
  if (!host_.closed_) engine.StartFastTicks(handler);
}

void BrowserHost::StreamTimeBase::SoundDivisor(std::uint16_t divisor) {
  if (!host_.closed_) engine.SoundDivisor(divisor);
}

void BrowserHost::StreamTimeBase::WaitUntil(const std::function<bool()>& condition) {
  if (holdDepth > 0) throw std::logic_error("a wait with the tick held off would never end");
  host_.beforeBlock_();
  for (;;) {
    if (host_.closed_) throw ProgramClosed();
    if (condition()) return;
    SleepUntilWoken(kWaitForSound);
  }
}

void BrowserHost::PageConsole::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  PageWriteText(ToUtf8(bytes).c_str());
  lineOpen_ = bytes.back() != '\n';
}

void BrowserHost::PageConsole::WriteErrorLine(std::string_view line) { PageWriteError(ToUtf8(line).c_str()); }

void BrowserHost::PageConsole::Finish() {
  if (lineOpen_) Write("\n");
}

}  // namespace hm
