// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The browser host: a canvas, the page's keyboard events and Web Audio.
//
// One thread. The program runs on the page's main thread, and its waits (for a
// key, for the tone output) do not block the page: they sleep through Asyncify,
// which unwinds the program's stack back to the browser's event loop and
// rewinds it when the host wakes it (a key, a buffer of sound in which ticks
// ran, the page going away). Everything else (the audio callback, key events,
// drawing, the test hooks) runs while the program sleeps, never inside it.
// The clock (BrowserClock) has the details of the sound.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "hosts/Host.hpp"
#include "hosts/browser/BrowserClock.hpp"
#include "hosts/browser/PageSoundInput.hpp"
#include "platform/TypeAheadBuffer.hpp"

namespace hm {

// The start-up check's system version in a page: the browser is a current
// system (the program needs major version 2 or later; the wasm runtime's own
// uname gives "1.0", which says nothing about the page).
inline constexpr unsigned kPageSystemVersion = 3;

class BrowserHost final : public Host {
 public:
  // inputRate: the rate of the page's captured sound, for a program that
  // listens (0: the program has no sound input).
  explicit BrowserHost(const SoundSettings& sound, std::uint32_t inputRate = 0);

  ProgramDevices Devices() override;
  // Runs program right here; its waits sleep until the host wakes them. 1
  // instead of 0 when the sound input ended with a fault (no microphone).
  int Execute(const std::function<int()>& program) override;

  // The page's side, between the program's sleeps.
  // A key the page translated: into the type-ahead (dropped when 15 wait).
  void PressKey(const Keystroke& key);
  void PressBreak();
  BrowserClock& Clock() { return clock_; }
  // The sound input, or null when the program does not listen.
  PageSoundInput* Input() { return input_.get(); }
  // The page is going away: the program ends at its next wait.
  void Close();

  // The picture as last shown, and its palette: 16 entries, then the border.
  const Picture& ShownPicture() const { return screen_.picture; }
  const std::array<std::uint8_t, 17>& ShownPalette() const { return screen_.palette; }

 private:
  class PageScreen final : public Screen {
   public:
    bool EnterMode9() override;
    void Show(const Picture& shown, const Palette& palette) override;
    void ReturnToTextMode() override;
    Picture picture;
    std::array<std::uint8_t, 17> palette{};
  };

  // The type-ahead, waited on by sleeping (the buffer's own WaitTake would
  // block the page's only thread).
  class PageKeyboard final : public Keyboard {
   public:
    PageKeyboard(TypeAheadBuffer& typeAhead, const BrowserClock& clock) : typeAhead_(typeAhead), clock_(clock) {}
    // The oldest key typed ahead, sleeping until one is pressed. Throws
    // ProgramClosed once the page is going away.
    Keystroke WaitKeystroke() override;
    // The oldest key typed ahead or nothing, at once. Throws ProgramClosed once
    // the page is going away.
    std::optional<Keystroke> TryKeystroke() override;

   private:
    TypeAheadBuffer& typeAhead_;
    const BrowserClock& clock_;
  };

  // The text mode: the page's text area; standard error: the browser's console.
  class PageConsole final : public Console {
   public:
    void Write(std::string_view bytes) override;
    void WriteErrorLine(std::string_view line) override;
    bool ErrorsShowWithText() const override { return false; }
    void Finish() override;

   private:
    bool lineOpen_ = false;
  };

  TypeAheadBuffer typeAhead_;
  BrowserClock clock_;
  PageScreen screen_;
  PageKeyboard keyboard_;
  PageConsole console_;
  std::unique_ptr<PageSoundInput> input_;
};

}  // namespace hm
