// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Snapshots of the picture as PNG files (the headless host's "snap=NAME").

#include <string>

#include "platform/Screen.hpp"

namespace hm {

// Writes the 640x350 picture as a 4-bit palette PNG: each pixel is its colour
// number, and palette entry n holds the shown colour of the picture's palette
// entry n (the border is not part of the image). Written whole or not at all
// (an OutputFile): throws OutputError ("cannot write PATH: REASON", the
// system's reason) when the file cannot be created or written; no part of a
// failed file is left behind.
void WritePng(const std::string& path, const Picture& picture, const Palette& palette);

}  // namespace hm
