// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/PageBridge.hpp"

#include <emscripten.h>

#include <string>

namespace hm {
namespace {

// Carries the host's calls to the page's JavaScript, and puts the program to sleep until an event
// wakes it. The sleep leaves its promise's resolve function in Module.hmWake, and the wake takes
// it from there, so one sleeper at a time is provided for. A wake that finds no sleeper is not
// remembered, so a waiting caller checks its condition before each sleep.
EM_ASYNC_JS(void, JsSleep, (int reason), {
  Module.hmPage.waiting(reason);
  await new Promise(resolve => { Module.hmWake = resolve; });
  Module.hmPage.waiting(0);
});
EM_JS(void, JsWake, (), {
  const wake = Module.hmWake;
  Module.hmWake = null;
  if (wake) wake();  // a promise's continuation: it runs after the page's current event
});
EM_JS(void, JsShowPicture, (), { Module.hmPage.showPicture(); });
EM_JS(void, JsSetGraphics, (int graphics), { Module.hmPage.setGraphics(graphics !== 0); });
EM_JS(void, JsWriteText, (const char* utf8), { Module.hmPage.writeText(UTF8ToString(utf8)); });
EM_JS(void, JsWriteError, (const char* utf8), { Module.hmPage.writeError(UTF8ToString(utf8)); });
EM_JS(void, JsChoiceChanged, (const char* key, const char* value), {
  Module.hmPage.choiceChanged(UTF8ToString(key), UTF8ToString(value));
});
EM_JS(void, JsWarn, (const char* utf8), { console.warn(UTF8ToString(utf8)); });

}  // namespace

void SleepUntilWoken(PageWait reason) { JsSleep(static_cast<int>(reason)); }
void WakeProgram() { JsWake(); }
void PageShowPicture() { JsShowPicture(); }
void PageSetGraphics(bool graphics) { JsSetGraphics(graphics ? 1 : 0); }
// The copy adds the terminating zero that UTF8ToString reads up to and a string_view need not
// have. It lasts until the call returns.
void PageWriteText(std::string_view utf8) { JsWriteText(std::string(utf8).c_str()); }
void PageWriteError(std::string_view utf8) { JsWriteError(std::string(utf8).c_str()); }
void PageWarn(std::string_view utf8) { JsWarn(std::string(utf8).c_str()); }
void PageChoiceChanged(std::string_view key, std::string_view value) {
  JsChoiceChanged(std::string(key).c_str(), std::string(value).c_str());
}

}  // namespace hm
