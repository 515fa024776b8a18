#pragma once
// The program: owns every service, wires them to a host, runs start-up, the
// application and the end. It is the one place where run-time errors, the end
// of the program and the host's going away are caught.
//
// Exit status: 0 after a normal end (EndProgram, or the host closing the
// program); 1 after a run-time error report or a failed start-up check (and
// after a fault of the program itself, which is named on stderr).

#include <functional>
#include <memory>

#include "app/Tuner.hpp"
#include "display/Display.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"
#include "lifecycle/Lifecycle.hpp"
#include "lifecycle/StartUp.hpp"
#include "platform/Host.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;  // a run-time error was reported, or a start-up check failed

// Every service of the program, wired to one host.
struct ProgramServices {
  explicit ProgramServices(Host& host);

  ToneOutput toneOutput;
  Display display;
  MusicMacro music;
  KeyInput keys;
  LineInput lineInput;
  Lifecycle lifecycle;
};

// What runs after program start: the tuner, or another application over the same
// services. It ends by EndProgram (ProgramEnd), a run-time error, or by returning.
using Application = std::function<void(ProgramServices&)>;

// The tuner with these contact lines on its About screen.
Application TunerApplication(ContactLines contactLines);

class Program {
 public:
  explicit Program(Host& host) : host_(host) {}

  // Start-up with this platform's facts, program start, application, end.
  // Returns the exit status. Call on the program's thread (see Host::Execute).
  int Run(const Application& application);
  // The same with given facts (the storage fact is combined with the program's
  // own attempt to obtain its storage).
  int Run(const Application& application, StartUpFacts facts);

 private:
  enum class Ending { Normal, AfterReport, Closed, InternalFault };

  Ending RunApplication(ProgramServices& services, const Application& application);
  void Report(ProgramServices& services, std::uint16_t errorNumber);
  int End(ProgramServices& services, Ending ending);

  Host& host_;
};

}  // namespace hm
