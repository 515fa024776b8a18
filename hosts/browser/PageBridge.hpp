// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The browser host's calls out to the page (web/page.js sets up the other side
// on the module as hmPage before the program runs). The only place where the
// host speaks JavaScript.

#include <string_view>

namespace hm {

// What the program sleeps on, for the page (and its tests) to see.
enum class PageWait {
  Key = 1,          // a wait for a key begins
  Sound = 2,        // a wait for the tone output
  KeyGoesOn = 3,    // the same wait for a key, after a wake-up that brought none
  Input = 4,        // a wait for captured sound (the listener)
};

// Sleeps (Asyncify: the program's stack unwinds to the browser's event loop)
// until WakeProgram is called. Only the program's own code may sleep.
void SleepUntilWoken(PageWait reason);
// Lets a sleeping program go on once the page's current event is over; nothing
// when it does not sleep.
void WakeProgram();

void PageShowPicture();            // a new picture and palette (read through the host)
void PageSetGraphics(bool graphics);  // mode 9, or the text mode
void PageWriteText(std::string_view utf8);   // onto the page's text mode
void PageWriteError(std::string_view utf8);  // the page's standard error: the browser's console
void PageWarn(std::string_view utf8);        // a warning in the browser's console
// A choice the running program changed (a key of the listening screen), in
// the settings file's names: the page keeps it and shows it in its bar.
void PageChoiceChanged(std::string_view key, std::string_view value);

}  // namespace hm
