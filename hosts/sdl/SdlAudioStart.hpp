// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Starting SDL's audio subsystem, the one way both the sound output
// (SdlAudioClock) and the capture device (SdlCapture) start it:
// - SDL keeps the terminal's signals (Ctrl-C ends the process as usual);
// - the capture devices include the monitor sources of PulseAudio (and
//   PipeWire's PulseAudio server): what an output plays can be listened to,
//   and --list-inputs shows them;
// - the sound library stays quiet: ALSA writes its own lines on standard error
//   for every device it cannot open (eight of them where there is no sound
//   card), and SDL tries ALSA when no sound server runs. The program says
//   itself, in one line, what failed (SDL_GetError carries ALSA's reason).

namespace hm {

// SDL_InitSubSystem(SDL_INIT_AUDIO) after the above; true when it started
// (SDL_GetError then says why not). Balanced by SDL_QuitSubSystem(SDL_INIT_AUDIO).
bool StartSdlAudio();

}  // namespace hm
