// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The `draw` and `play` commands as applications over the program's services:
// the same Display, PlayMacro and ToneOutput the tuner uses, run on every host.

#include <functional>
#include <string>
#include <vector>

#include "app/Statements.hpp"
#include "lifecycle/Program.hpp"
#include "sound/PitchTable.hpp"

namespace hm {

// Writes the finished picture somewhere (a PNG file); throws OutputError when
// it cannot.
using PictureSink = std::function<void(const Picture&, const Palette&)>;

struct DrawCommand {
  std::vector<DrawStatement> statements;
  PictureSink savePicture;  // the finished picture (may be empty)
  bool window = false;      // shown until a key is pressed
};

struct PlayCommand {
  std::vector<std::string> macros;
  bool entries = false;  // list every NoteEntry as it is queued
  PitchTable pitchTable = PitchTable::Original();
};

// Runs the statements on a fresh mode 9 picture. A run-time error stops at the
// failing statement and is reported with the statement's 1-based position as the
// program counter; the PNG still shows everything drawn before it.
Application DrawApplication(DrawCommand command);

// Runs each macro as one PlayMacro call, keeping the music settings between them;
// the program's end then lets the output play out. Errors as for DrawApplication.
Application PlayApplication(PlayCommand command);

}  // namespace hm
