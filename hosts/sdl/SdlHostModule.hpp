// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SDL host as a module loaded on demand: harmonimeter-sdl.so holds the SDL
// host and everything it needs, SDL2 included, and exports one C function that
// creates the host. The program loads it (dlopen) only when a window or the
// sound device is wanted, so a run that needs neither (--headless, draw --png,
// play --wav, tones) never loads SDL2 and the libraries it pulls in.
//
// The module is built with the program from the same sources; a module of
// another build refuses to create a host (kSdlModuleInterface differs).
// No SDL types here: the command line includes this header.

#include "hosts/Host.hpp"
#include "hosts/sdl/SdlHostSettings.hpp"

namespace hm {

inline constexpr const char* kSdlModuleFile = "harmonimeter-sdl.so";
inline constexpr const char* kSdlModuleEntry = "HarmonimeterCreateSdlHost";
// Changes whenever SdlHostSettings or Host changes shape.
inline constexpr int kSdlModuleInterface = 3;

// The entry point's type: a new host (the caller deletes it), or nullptr when
// interface is not the module's kSdlModuleInterface or the host cannot start.
using CreateSdlHostFunction = Host* (*)(const SdlHostSettings* settings, int interface);

}  // namespace hm

extern "C" hm::Host* HarmonimeterCreateSdlHost(const hm::SdlHostSettings* settings, int interface);
