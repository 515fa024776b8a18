#pragma once
// Snapshots of the picture as PNG files (the headless host's "snap=NAME").

#include <string>

#include "platform/Screen.hpp"

namespace hm {

// Writes the 640x350 picture as an 8-bit RGB PNG, each pixel in the shown colour
// of its palette entry (the border is not part of the image), whole or not at
// all (an OutputFile). False, with a message in error ("cannot write PATH:
// REASON", the system's reason), when the file cannot be created or written;
// no part of a failed file is left behind.
bool WritePng(const std::string& path, const Picture& picture, const Palette& palette, std::string& error);

}  // namespace hm
