// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlHostModule.hpp"

#include <cstdio>
#include <exception>

#include "common/ProgramMessage.hpp"
#include "hosts/sdl/SdlHost.hpp"

// Creates the SDL host behind a C entry point: a different interface number is refused before
// settings is read, and a standard exception becomes a message and nullptr.
extern "C" hm::Host* HarmonimeterCreateSdlHost(const hm::SdlHostSettings* settings, int interface) {
  if (interface != hm::kSdlModuleInterface || !settings) return nullptr;
  try {
    return new hm::SdlHost(*settings);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", hm::ProgramMessage(std::string("the SDL host cannot start: ") + failure.what()).c_str());
    return nullptr;
  }
}
