// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program: owns every service, wires them to a host, runs start-up, the
// application and the end. It is the one place where run-time errors, the end
// of the program and the host's going away are caught.
//
// Exit status: 0 after a normal end (EndProgram, or the host closing the
// program); 1 after a run-time error report or a failed start-up check (and
// after an output file could not be written or a fault of the program itself,
// each named on stderr).

#include <functional>
#include <memory>

#include "common/ExitStatus.hpp"
#include "display/Display.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"
#include "lifecycle/Lifecycle.hpp"
#include "lifecycle/StartUp.hpp"
#include "lifecycle/Waiter.hpp"
#include "platform/Console.hpp"
#include "platform/Keyboard.hpp"
#include "platform/Screen.hpp"
#include "platform/SoundInput.hpp"
#include "platform/TickClock.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/ToneDevice.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {

// What a host gives the program: its devices, what it does with the picture
// as the program ends, before the display leaves mode 9 (the headless host's
// --snap-end; may be empty), and its sound input (null when it has none).
struct ProgramDevices {
  Screen& screen;
  Keyboard& keyboard;
  TickClock& clock;
  ToneDevice& tone;
  Console& console;
  std::function<void(const Picture&, const Palette&)> atProgramEnd;
  SoundInput* input = nullptr;
};

// Every service of the program, wired to one host's devices.
struct ProgramServices {
  explicit ProgramServices(const ProgramDevices& devices);
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  Waiter waiter;
  ToneOutput toneOutput;
  Display display;
  MusicMacro music;
  KeyInput keys;
  LineInput lineInput;
  Lifecycle lifecycle;
  // The host's sound input through the waiter (the screen shown before each
  // read); null when the host has none.
  SoundInput* soundInput;
};

// What runs after program start: the tuner, or another application over the same
// services. It ends by EndProgram (ProgramEnd), a run-time error, or by returning.
using Application = std::function<void(ProgramServices&)>;

class Program {
 public:
  explicit Program(ProgramDevices devices) : devices_(std::move(devices)) {}

  // Start-up with this platform's facts, program start, application, end.
  // Returns the exit status. Call on the program's thread (the host's Execute).
  int Run(const Application& application);
  // The same with given facts (the storage fact is combined with the program's
  // own attempt to obtain its storage).
  int Run(const Application& application, StartUpFacts facts);

 private:
  enum class Ending { Normal, AfterReport, Closed, OutputFailed, InternalFault };

  Ending RunApplication(ProgramServices& services, const Application& application);
  void Report(ProgramServices& services, std::uint16_t errorNumber);
  int End(ProgramServices& services, Ending ending);

  ProgramDevices devices_;
};

}  // namespace hm
