// SPDX-License-Identifier: GPL-2.0-or-later
// The floor for bench/sdl_host_cpu.sh: the least an SDL2 program with the
// tuner's outward shape costs while it idles. A 1000x750 window, a 640x350
// streaming texture drawn once, an open 48 kHz mono device of 512 frames whose
// callback writes silence, and the main thread asleep in SDL_WaitEvent until
// the window is closed or the process gets SIGTERM.
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

void WriteSilence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, static_cast<std::size_t>(bytes)); }

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "hm_minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Minimal SDL program", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1000, 750, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 350) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "hm_minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = WriteSilence;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    std::fprintf(stderr, "hm_minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_PauseAudioDevice(device, 0);

  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    std::memset(pixels, 0, static_cast<std::size_t>(pitch) * 350);
    SDL_UnlockTexture(texture);
  }
  const SDL_Rect area{20, 15, 960, 720};
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &area);
  SDL_RenderPresent(renderer);

  SDL_Event event;
  while (SDL_WaitEvent(&event) == 1) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, &area);
      SDL_RenderPresent(renderer);
    }
  }
  SDL_CloseAudioDevice(device);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
