// The page's entry points into the program (web/page.js calls them). The host
// lives from hm_run to the program's end; the audio callback, key events and the
// test hooks call in between the program's sleeps.

#include <emscripten.h>

#include <memory>
#include <string>

#include "app/ContactLines.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "hosts/browser/BrowserKeys.hpp"
#include "hosts/browser/KeyScriptRun.hpp"
#include "hosts/browser/PageSettings.hpp"

namespace {

hm::BrowserHost* host = nullptr;  // while the program runs
hm::PageSettings settings;
hm::Picture lastPicture;                     // kept after the program ends
std::array<std::uint8_t, 17> lastPalette{};  // likewise
hm::KeyScriptResult scriptResult;

EM_JS(void, PageWarn, (const char* utf8), { console.warn("harmonimeter: " + UTF8ToString(utf8)); });

}  // namespace

extern "C" {

// Takes the page's settings ("name=value" lines); unknown ones are warned about.
EMSCRIPTEN_KEEPALIVE void hm_configure(const char* pairs) {
  hm::ParsedPageSettings parsed = hm::ParsePageSettings(pairs);
  for (const std::string& warning : parsed.warnings) PageWarn(warning.c_str());
  settings = parsed.settings;
}

// Runs the tuner to its end (asynchronously: the page's promise resolves with
// the exit status).
EMSCRIPTEN_KEEPALIVE int hm_run(int sampleRate) {
  hm::BrowserHost browser(hm::BrowserHostSettings{static_cast<std::uint32_t>(sampleRate), settings.volume});
  host = &browser;
  const int status = browser.Execute([&] {
    hm::Program program(browser);
    return program.Run(hm::TunerApplication(hm::DefaultContactLines()), hm::StartUpFacts{hm::kPageSystemVersion});
  });
  lastPicture = browser.ShownPicture();
  std::copy_n(browser.ShownPalette(), lastPalette.size(), lastPalette.begin());
  host = nullptr;
  return status;
}

// One keydown event; modifiers: 1 Ctrl, 2 Alt, 4 AltGr, 8 Shift. Returns 0 when
// it is no key of the program's, 1 when it was pressed, 2 for full screen.
EMSCRIPTEN_KEEPALIVE int hm_key_down(const char* key, const char* code, int modifiers) {
  const hm::BrowserKeyAction action = hm::TranslateBrowserKey(
      key, code, hm::BrowserModifiers{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0, (modifiers & 8) != 0});
  switch (action.kind) {
    case hm::BrowserKeyAction::Kind::None: return 0;
    case hm::BrowserKeyAction::Kind::ToggleFullscreen: return 2;
    case hm::BrowserKeyAction::Kind::Break:
      if (host) host->PressBreak();
      return 1;
    case hm::BrowserKeyAction::Kind::Press:
      if (host) host->PressKey(action.key);
      return 1;
  }
  return 0;
}

// The next frames samples of the sound (at most 4096): returns the floats, and
// the same samples as 16-bit numbers sit at hm_rendered_int16(). Silence once the
// program has ended.
EMSCRIPTEN_KEEPALIVE const float* hm_render(int frames) {
  static std::vector<float> silence(hm::BrowserHost::kMaxRenderFrames);
  if (!host) return silence.data();
  host->Render(static_cast<std::size_t>(frames));
  return host->RenderedFloats();
}
EMSCRIPTEN_KEEPALIVE const std::int16_t* hm_rendered_int16() {
  static std::vector<std::int16_t> silence(hm::BrowserHost::kMaxRenderFrames);
  return host ? host->RenderedSamples() : silence.data();
}

// The page is going away: the program ends at its next wait.
EMSCRIPTEN_KEEPALIVE void hm_close() {
  if (host) host->Close();
}

// 640x350 colour numbers as the program last showed them, and the 16 palette
// entries plus the border (6-bit colour values).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* hm_picture() {
  return host ? host->ShownPicture().pixels.data() : lastPicture.pixels.data();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* hm_palette() { return host ? host->ShownPalette() : lastPalette.data(); }

// The test hook: the tuner on a headless key script in virtual time. Returns the
// number of samples (at hm_script_samples()), or -1 for a bad script (the
// reason at hm_script_error()).
EMSCRIPTEN_KEEPALIVE int hm_run_key_script(const char* script) {
  scriptResult = hm::RunKeyScript(script, hm::TunerApplication(hm::DefaultContactLines()), "/tmp/key-script.wav",
                                  settings.volume);
  return scriptResult.scriptValid ? static_cast<int>(scriptResult.samples.size()) : -1;
}
EMSCRIPTEN_KEEPALIVE const std::int16_t* hm_script_samples() { return scriptResult.samples.data(); }
EMSCRIPTEN_KEEPALIVE const char* hm_script_error() { return scriptResult.error.c_str(); }
EMSCRIPTEN_KEEPALIVE int hm_script_status() { return scriptResult.exitStatus; }

}  // extern "C"
