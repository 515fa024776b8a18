// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Commands.hpp"

#include <cstdio>
#include <string>

#include "common/RunTimeError.hpp"
#include "common/StandardOutput.hpp"

namespace hm {
namespace {

// Reports the failure through the lifecycle, as any run-time error: the statement's
// position is the program counter.
[[noreturn]] void Raise(ProgramServices& services, const StatementFailure& failure) {
  services.lifecycle.At(static_cast<std::uint32_t>(failure.position));
  RaiseRunTimeError(failure.errorNumber);
}

}  // namespace

Application DrawApplication(DrawCommand command) {
  // The lambda owns the moved command, because it runs after DrawApplication has returned.
  return [command = std::move(command)](ProgramServices& services) {
    Display& display = services.display;
    display.SetScreenMode(Display::kGraphicsMode);
    display.ClearScreen();
    // The failure is held instead of raised at once: Raise does not return, and the picture must
    // be saved first, with whatever the earlier statements drew.
    const auto failure = RunDrawStatements(display, command.statements);
    if (command.savePicture) command.savePicture(display.GetPicture(), display.GetPalette());
    if (failure) Raise(services, *failure);
    // Reached only when no statement failed; a failed run leaves through Raise without waiting for
    // a key.
    if (command.window) services.keys.ReadKeys(1);
  };
}

Application PlayApplication(PlayCommand command) {
  return [command = std::move(command)](ProgramServices& services) {
    services.music.SetPitchTable(command.pitchTable);
    if (command.entries) {
      // Worked out here and captured by value, so the observer needs none of this lambda's locals
      // when it is called later.
      const bool fractional = command.pitchTable.IsEqualTempered();
      services.toneOutput.SetEntryObserver([fractional](const NoteEntry& entry) {
        char line[64];
        if (fractional) {
          // Fixed() counts 65536ths of a period, so a whole part of 2711 with a fraction of 32768
          // prints as 2711.5000.
          std::snprintf(line, sizeof line, "%.4f %u %u\n", entry.divisor.Fixed() / 65536.0,
                        static_cast<unsigned>(entry.soundTicks), static_cast<unsigned>(entry.silenceTicks));
        } else {
          std::snprintf(line, sizeof line, "%u %u %u\n", static_cast<unsigned>(entry.divisor.whole),
                        static_cast<unsigned>(entry.soundTicks), static_cast<unsigned>(entry.silenceTicks));
        }
        // A failed write is reported as the program ends (status 1).
        WriteStandardOutput(line);
      });
    }
    const auto failure = RunPlayMacros(services.music, command.macros);
    if (failure) Raise(services, *failure);
  };
}

}  // namespace hm
