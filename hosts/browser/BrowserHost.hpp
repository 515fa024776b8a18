#pragma once
// The browser host: a canvas, the page's keyboard events and Web Audio.
//
// One thread. The program runs on the page's main thread; its waits (for a key,
// for the tone output) do not block the page: they sleep through Asyncify, which
// unwinds the program's stack back to the browser's event loop and rewinds it
// when the host wakes it. Everything else (the audio callback, key events,
// drawing) runs between those sleeps, never inside the program's own code, so
// the tick hold is only a counter: nothing can run a tick while it is held.
//
// The ticks run inside the audio stream as in the SDL host: the page's audio
// callback asks Render for the next samples, and the shared engine runs each
// tick at its exact sample position; after a buffer in which ticks ran, a
// sleeping wait is woken to test its condition. Until the page's audio is
// unlocked (browsers start it only on a user gesture) a page timer calls Render
// on absolute deadlines instead: the same behaviour, silently.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/BlockingDevices.hpp"
#include "platform/Host.hpp"
#include "platform/TypeAheadBuffer.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

// The start-up check's system version in a page: the browser is a current
// system (the program needs major version 2 or later; the wasm runtime's own
// uname gives "1.0", which would mean nothing here).
inline constexpr unsigned kPageSystemVersion = 3;

struct BrowserHostSettings {
  std::uint32_t sampleRate = 48000;  // of the page's audio stream
  int volume = 25;                   // 0-100
};

class BrowserHost final : public Host {
 public:
  // The most frames one Render call hands out.
  static constexpr std::size_t kMaxRenderFrames = 4096;

  explicit BrowserHost(const BrowserHostSettings& settings);

  Screen& GetScreen() override { return screen_; }
  Keyboard& GetKeyboard() override { return keyboard_; }
  TimeBase& GetTimeBase() override { return timeBase_; }
  Console& GetConsole() override { return console_; }
  void SetBeforeBlock(std::function<void()> hook) override { beforeBlock_.Set(std::move(hook)); }
  void AtProgramEnd(const Picture&, const Palette&) override {}
  // Runs program right here; its waits sleep (Asyncify) until the host wakes them.
  int Execute(const std::function<int()>& program) override;

  // The page's side, between the program's sleeps.
  // A key the page translated: into the type-ahead (dropped when 15 wait).
  void PressKey(const Keystroke& key);
  void PressBreak();
  // The next frames samples (at most kMaxRenderFrames), as 16-bit samples and as
  // floats in -1..1, running the ticks that fall among them.
  void Render(std::size_t frames);
  const std::int16_t* RenderedSamples() const { return samples_.data(); }
  const float* RenderedFloats() const { return floats_.data(); }
  // The page is going away: the program's next wait throws ProgramClosed.
  void Close();

  // The picture and palette as last shown (16 entries, then the border).
  const Picture& ShownPicture() const { return screen_.picture; }
  const std::uint8_t* ShownPalette() const { return screen_.paletteBytes.data(); }

 private:
  class PageScreen final : public Screen {
   public:
    bool EnterMode9() override;
    void Show(const Picture& shown, const Palette& palette) override;
    void ReturnToTextMode() override;
    Picture picture;
    std::array<std::uint8_t, 17> paletteBytes{};
  };

  class PageKeyboard final : public Keyboard {
   public:
    explicit PageKeyboard(BrowserHost& host) : host_(host) {}
    Keystroke WaitKeystroke() override;

   private:
    BrowserHost& host_;
  };

  class StreamTimeBase final : public TimeBase {
   public:
    StreamTimeBase(BrowserHost& host, const SoundSettings& settings) : host_(host), engine(settings) {}
    void StartFastTicks(TickHandler& handler) override;
    void StopFastTicks() override { engine.StopFastTicks(); }
    void SoundDivisor(std::uint16_t divisor) override;
    void SpeakerOff() override { engine.SpeakerOff(); }
    void HoldOffTick() override { ++holdDepth; }
    void AllowTick() override { --holdDepth; }
    // Sleeps until condition() holds, tested at once and after every buffer in
    // which ticks ran. Throws ProgramClosed after Close, std::logic_error when
    // called with the tick held off.
    void WaitUntil(const std::function<bool()>& condition) override;

    BrowserHost& host_;
    SoundEngine engine;
    int holdDepth = 0;
  };

  class PageConsole final : public Console {
   public:
    void Write(std::string_view bytes) override;
    void WriteErrorLine(std::string_view line) override;
    bool ErrorsShowWithText() const override { return false; }  // the browser's console is elsewhere
    void Finish() override;

   private:
    bool lineOpen_ = false;
  };

  BeforeBlock beforeBlock_;
  TypeAheadBuffer typeAhead_;
  PageScreen screen_;
  PageKeyboard keyboard_;
  StreamTimeBase timeBase_;
  PageConsole console_;
  bool closed_ = false;
  std::vector<std::int16_t> samples_;
  std::vector<float> floats_;
};

}  // namespace hm
