// SPDX-License-Identifier: GPL-2.0-or-later
// The page's entry points into the program: web/page.js calls these. The host
// lives from hm_run to the program's end; the audio callback, the page's key
// events and the test hook call in while the program sleeps in a wait.

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Commands.hpp"
#include "app/ContactLines.hpp"
#include "app/TunerApplication.hpp"
#include "app/Tuning.hpp"
#include "choices/Choices.hpp"
#include "choices/Applications.hpp"
#include "common/ProgramMessage.hpp"
#include "common/SampleRates.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "hosts/browser/BrowserKeys.hpp"
#include "hosts/browser/KeyScriptRun.hpp"
#include "hosts/browser/PageBridge.hpp"
#include "hosts/browser/PageChoices.hpp"
#include "hosts/browser/PageSettings.hpp"
#include "hosts/browser/ScreenText.hpp"
#include "sound/PitchTable.hpp"

namespace {

constexpr std::uint32_t kPageSampleRate = hm::kDefaultSampleRate;  // the headless host's, asked of the page's audio

hm::BrowserHost* host = nullptr;             // while the program runs
hm::PageSettings settings;
hm::Picture lastPicture;                     // the picture and palette as the program ended
std::array<std::uint8_t, 17> lastPalette{};
hm::KeyScriptResult scriptResult;            // the test hook's last run
std::string screenText;                      // hm_screen_text's last answer
std::string choicesJson;                     // hm_choices's answer
std::string settingFault;                    // hm_check_setting's last answer
std::string tunerNotice;                     // the tuning screen's word on a tuning only the listener takes
bool listening = false;                      // the listener instead of the reference tones (hm_set_listening)
std::vector<float> captureBlock;             // the page's captured samples on their way in (hm_capture_buffer)
hm::KeyScriptInput scriptInput;              // the sound the test hook's listener hears (hm_script_input)

// The listening screen's changed choices go to the page, which keeps them.
class PageChoiceSink final : public hm::ChoiceSink {
 public:
  void Changed(std::string_view key, std::string_view value) override { hm::PageChoiceChanged(key, value); }
};
PageChoiceSink pageChoices;

hm::SoundSettings PageSound() {
  hm::SoundSettings sound;
  sound.sampleRate = kPageSampleRate;
  sound.volume = settings.volume;
  return sound;
}

// The tuner, the listener, or the play command when the page's settings give
// macros. The listener prints its readings (the page keeps them for
// window.harmonimeter.readings()). Choices changed by its keys go to sink.
hm::Application PageApplication(hm::ChoiceSink* sink) {
  if (listening) {
    hm::ListenSettings listen = hm::BuildListenSettings(settings.choices, sink);
    listen.print = true;
    return hm::ListenApplication(std::move(listen));
  }
  if (!settings.playMacros.empty())
    return hm::PlayApplication(hm::PlayCommand{settings.playMacros, false, hm::ChosenPitchTable(settings)});
  return hm::TunerApplication(hm::DefaultContactLines(), hm::ChosenTunerSettings(settings),
                              hm::ChosenPitchTable(settings));
}

}  // namespace

extern "C" {

// The page's settings, "name=value" lines from its query string; a warning in
// the browser's console for each that cannot be used.
void hm_configure(const char* pairs) {
  hm::ParsedPageSettings parsed = hm::ParsePageSettings(pairs);
  for (const std::string& warning : parsed.warnings) hm::PageWarn(hm::ProgramMessage(warning));
  settings = parsed.settings;
  tunerNotice = parsed.tunerNotice;
}

// The choices the page's control bar offers, as JSON (PageChoices.hpp): the
// names of the choices the page takes, the tuning presets, the ranges, and
// each setting's default (the program's own, so the bar shows what it uses).
const char* hm_choices() {
  choicesJson = hm::PageChoicesJson();
  return choicesJson.c_str();
}

// What the program says of one setting's value, "KEY: \"VALUE\" FAULT" as
// every front end says it after its source; empty when it takes it.
const char* hm_check_setting(const char* name, const char* value) {
  const hm::ParsedPageSettings parsed = hm::ParsePageSettings(std::string(name) + "=" + value);
  settingFault = parsed.warnings.empty() ? std::string() : parsed.warnings.front();
  // The page names the source itself (the address, saved settings, the bar).
  const std::string address = std::string(hm::kAddressSource) + ": ";
  if (settingFault.starts_with(address)) settingFault.erase(0, address.size());
  return settingFault.c_str();
}

// The sample rate the page's audio must run at (its microphone's too: it
// comes through the same audio context).
int hm_sample_rate() { return static_cast<int>(kPageSampleRate); }

// The listener (1) or the reference tones (0) from the next hm_run on.
void hm_set_listening(int on) { listening = on != 0; }

// The strings of the chosen tuning (the listening screen's keys 1 to this).
int hm_string_count() { return hm::ChosenTuning(settings.choices).Count(); }

// The page's microphone: it writes frames samples at hm_capture_buffer(frames)
// and hands them over with hm_capture(frames); hm_capture_end says the input
// has ended, with the words the listening screen shows.
float* hm_capture_buffer(int frames) {
  captureBlock.resize(static_cast<std::size_t>(std::max(frames, 0)));
  return captureBlock.data();
}
void hm_capture(int frames) {
  if (host && host->Input())
    host->Input()->Capture(std::span<const float>(captureBlock).first(
        std::min(captureBlock.size(), static_cast<std::size_t>(std::max(frames, 0)))));
}
void hm_capture_end(const char* fault) {
  if (host && host->Input()) host->Input()->End(fault);
}

// Runs the program (the tuner, or the play command) to its end and returns the
// exit status. Its waits sleep, so the
// page calls this asynchronously (its promise resolves with the status).
int hm_run() {
  // The tuning screen cannot sound a tuning only the listener takes.
  if (!listening && settings.playMacros.empty() && !tunerNotice.empty())
    hm::PageWarn(hm::ProgramMessage(tunerNotice));
  hm::BrowserHost browser(PageSound(), listening ? kPageSampleRate : 0);
  host = &browser;
  const int status = browser.Execute([&] {
    hm::Program program(browser.Devices());
    return program.Run(PageApplication(&pageChoices), hm::StartUpFacts{hm::kPageSystemVersion});
  });
  lastPicture = browser.ShownPicture();
  lastPalette = browser.ShownPalette();
  host = nullptr;
  return status;
}

// One keydown event; modifiers: 1 Ctrl, 2 Alt, 4 AltGr, 8 Shift, 16 Meta.
// Returns 0 when it is no key of the program's (the browser's own), 1 when it
// was pressed.
int hm_key_down(const char* key, const char* code, int modifiers) {
  const hm::BrowserKeyAction action = hm::TranslateBrowserKey(
      key, code,
      hm::BrowserModifiers{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0, (modifiers & 8) != 0,
                           (modifiers & 16) != 0});
  switch (action.kind) {
    case hm::BrowserKeyAction::Kind::None: return 0;
    case hm::BrowserKeyAction::Kind::Break:
      if (host) host->PressBreak();
      return 1;
    case hm::BrowserKeyAction::Kind::Press:
      if (host) host->PressKey(action.key);
      return 1;
  }
  return 0;
}

// Whether the sound has nothing to do (no ticks, no wave): then the page
// renders nothing and its clocks stand still until the program starts a note.
int hm_sound_idle() { return !host || host->Clock().Engine().Idle() ? 1 : 0; }

// The next frames samples of the sound (at most 4096), as floats; the same
// samples as 16-bit numbers are at hm_rendered_int16(). Silence once the
// program has ended.
const float* hm_render(int frames) {
  static const std::array<float, hm::BrowserClock::kMaxRenderFrames> silence{};
  if (!host) return silence.data();
  host->Clock().Render(static_cast<std::size_t>(std::max(frames, 0)));
  return host->Clock().Floats();
}
const std::int16_t* hm_rendered_int16() {
  static const std::array<std::int16_t, hm::BrowserClock::kMaxRenderFrames> silence{};
  return host ? host->Clock().Samples() : silence.data();
}

// The page is going away: the program ends at its next wait.
void hm_close() {
  if (host) host->Close();
}

// The 640x350 colour numbers as the program last showed them, and the palette
// (16 entries, then the border; 6-bit colour values).
const std::uint8_t* hm_picture() { return host ? host->ShownPicture().pixels.data() : lastPicture.pixels.data(); }
const std::uint8_t* hm_palette() { return host ? host->ShownPalette().data() : lastPalette.data(); }

// The words of the picture last shown, its text grid's rows as UTF-8 lines
// (for the page's screen-reader text).
const char* hm_screen_text() {
  screenText.clear();
  for (const std::string& line : hm::ScreenTextLines(host ? host->ShownPicture() : lastPicture)) {
    screenText += line;
    screenText += '\n';
  }
  return screenText.c_str();
}

// The test hook: the program on a headless key script in virtual time. Returns the
// number of samples (at hm_script_samples()), or -1 for a bad script (the
// reason at hm_script_error()). The listener hears what hm_script_input gave.
int hm_run_key_script(const char* script) {
  // The test hook's run keeps its choices to itself: the page's stay as they are.
  scriptResult = hm::RunKeyScript(script, PageApplication(nullptr), PageSound(), listening ? &scriptInput : nullptr);
  return scriptResult.scriptValid ? static_cast<int>(scriptResult.samples.size()) : -1;
}
const std::int16_t* hm_script_samples() { return scriptResult.samples.data(); }
const char* hm_script_error() { return scriptResult.error.c_str(); }
// Room for the frames samples at rate the test hook's listener hears.
float* hm_script_input(int frames, int rate) {
  scriptInput.samples.assign(static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
  scriptInput.sampleRate = static_cast<std::uint32_t>(std::max(rate, 0));
  return scriptInput.samples.data();
}
// The last run's snaps: how many, and each one's name, picture and palette.
int hm_script_snap_count() { return static_cast<int>(scriptResult.snaps.size()); }
const char* hm_script_snap_name(int i) { return scriptResult.snaps.at(static_cast<std::size_t>(i)).name.c_str(); }
const std::uint8_t* hm_script_snap_picture(int i) {
  return scriptResult.snaps.at(static_cast<std::size_t>(i)).picture.pixels.data();
}
const std::uint8_t* hm_script_snap_palette(int i) { return scriptResult.snaps.at(static_cast<std::size_t>(i)).palette.data(); }

}  // extern "C"
