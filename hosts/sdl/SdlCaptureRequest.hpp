// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the SDL host is asked of sound input: nothing, a capture device (the
// default one, or one named), or only the list of capture devices. Plain data
// without SDL types, so the command line fills it in without touching SDL.

#include <optional>
#include <string>

namespace hm {

struct SdlCaptureRequest {
  enum class Kind {
    None,  // no sound input
    Open,  // the program's sound input is the capture device
    List,  // the host prints the capture devices instead of running the program
  };
  Kind kind = Kind::None;
  std::optional<std::string> device;  // Open: the device's name; none, the default one
};

}  // namespace hm
