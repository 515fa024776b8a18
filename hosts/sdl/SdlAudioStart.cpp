// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlAudioStart.hpp"

#include <SDL.h>
#include <alsa/asoundlib.h>

namespace hm {
namespace {

// ALSA's error handler, in place of its default one that prints.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool StartSdlAudio() {
  // SDL loads the same libasound.so.2 this module links, so the handler is the
  // one SDL's ALSA driver meets.
  snd_lib_error_set_handler(IgnoreAlsaError);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1");
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace hm
