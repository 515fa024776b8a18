#include "app/Commands.hpp"

#include <cstdio>

#include "common/RunTimeError.hpp"

namespace hm {
namespace {

constexpr std::int16_t kGraphicsMode = 9;

// Reports the failure through the lifecycle, as any run-time error: the statement's
// position is the program counter.
[[noreturn]] void Raise(ProgramServices& services, const StatementFailure& failure) {
  services.lifecycle.At(static_cast<std::uint32_t>(failure.position));
  RaiseRunTimeError(failure.errorNumber);
}

}  // namespace

Application DrawApplication(DrawCommand command) {
  return [command = std::move(command)](ProgramServices& services) {
    Display& display = services.display;
    display.SetScreenMode(kGraphicsMode);
    display.ClearScreen();
    const auto failure = RunDrawStatements(display, command.statements);
    if (command.savePicture) command.savePicture(display.GetPicture(), display.GetPalette());
    if (failure) Raise(services, *failure);
    if (command.window) services.keys.ReadKeys(1);
  };
}

Application PlayApplication(PlayCommand command) {
  return [command = std::move(command)](ProgramServices& services) {
    services.music.SetPitchTable(command.pitchTable);
    if (command.entries) {
      const bool fractional = command.pitchTable.IsEqualTempered();
      services.toneOutput.SetEntryObserver([fractional](const NoteEntry& entry) {
        if (fractional) {
          std::printf("%.4f", entry.Divisor().Fixed() / 65536.0);
        } else {
          std::printf("%u", static_cast<unsigned>(entry.divisor));
        }
        std::printf(" %u %u\n", static_cast<unsigned>(entry.soundTicks), static_cast<unsigned>(entry.silenceTicks));
        std::fflush(stdout);
      });
    }
    const auto failure = RunPlayMacros(services.music, command.macros);
    if (failure) Raise(services, *failure);
  };
}

}  // namespace hm
