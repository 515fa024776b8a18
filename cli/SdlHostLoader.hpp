// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Loads the SDL host's module (hosts/sdl/SdlHostModule.hpp) when the program
// needs a window or the sound device. It is looked for beside the executable
// (the build folder) and then where it is installed, relative to the
// executable (bin/../LIBDIR/harmonimeter). The module stays loaded until the
// process ends.

#include <memory>
#include <string>

#include "hosts/Host.hpp"
#include "hosts/sdl/SdlHostSettings.hpp"

namespace hm {

// The SDL host. Throws OutsideError, with the module's path as its source,
// when no module is found, one cannot be loaded or is of another build.
std::unique_ptr<Host> LoadSdlHost(const SdlHostSettings& settings);

}  // namespace hm
