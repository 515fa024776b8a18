#pragma once
// The `draw` and `play` commands as applications over the program's services:
// the same Display, PlayMacro and ToneOutput the tuner uses, run on either host.

#include <optional>
#include <string>
#include <vector>

#include "commands/Statements.hpp"
#include "lifecycle/Program.hpp"

namespace hm {

struct DrawCommand {
  std::vector<DrawStatement> statements;
  std::optional<std::string> png;  // the finished picture, written headless
  bool window = false;             // shown until a key is pressed
};

struct PlayCommand {
  std::vector<std::string> macros;
  bool entries = false;  // list every NoteEntry as it is queued
};

// Runs the statements on a fresh mode 9 picture. A run-time error stops at the
// failing statement and is reported with the statement's 1-based position as the
// program counter; the PNG still shows everything drawn before it.
Application DrawApplication(DrawCommand command);

// Runs each macro as one PlayMacro call, keeping the music settings between them;
// the program's end then lets the output play out. Errors as for DrawApplication.
Application PlayApplication(PlayCommand command);

}  // namespace hm
