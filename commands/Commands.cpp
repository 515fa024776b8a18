/*
 * Turns a draw or play command into a callable that does its work when it is given the program's
 * services. The command is moved into the callable, so its statements or macros live as long as
 * the application does. A failure comes back from the run as a value, and Raise then sets the
 * lifecycle's position before it raises the error.
 */
#include "commands/Commands.hpp"

#include <cstdio>
#include <stdexcept>

#include "lifecycle/RunTimeError.hpp"
#include "platform/headless/PngWriter.hpp"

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
  return [command = std::move(command)](ProgramServices& services) {
    Display& display = services.display;
    display.SetScreenMode(Display::kGraphicsMode);
    display.ClearScreen();
    const auto failure = RunDrawStatements(display, command.statements);
    if (command.png) {
      std::string error;
      if (!WritePng(*command.png, display.GetPicture(), display.GetPalette(), error))
        throw std::runtime_error("cannot write " + *command.png + ": " + error);
    }
    // Raise does not return, so it has to follow the PNG, and a failed drawing does not wait for a
    // key.
    if (failure) Raise(services, *failure);
    if (command.window) services.keys.ReadKeys(1);
  };
}

Application PlayApplication(PlayCommand command) {
  return [command = std::move(command)](ProgramServices& services) {
    if (command.entries) {
      services.toneOutput.SetEntryObserver([](const NoteEntry& entry) {
        std::printf("%u %u %u\n", static_cast<unsigned>(entry.divisor), static_cast<unsigned>(entry.soundTicks),
                    static_cast<unsigned>(entry.silenceTicks));
        std::fflush(stdout);
      });
    }
    const auto failure = RunPlayMacros(services.music, command.macros);
    if (failure) Raise(services, *failure);
  };
}

}  // namespace hm
