// SPDX-License-Identifier: GPL-2.0-or-later
#include "lifecycle/Program.hpp"

#include <exception>
#include <new>
#include <string>

#include "lifecycle/ErrorReport.hpp"
#include "common/RunTimeError.hpp"
#include "common/ProgramMessage.hpp"

namespace hm {
namespace {

// The report is drawn in white in mode 9.
constexpr std::int16_t kReportColour = 15;

}  // namespace

ProgramServices::ProgramServices(const ProgramDevices& devices)
    : waiter(devices.clock, devices.keyboard, devices.input),
      toneOutput(waiter, devices.tone),
      display(devices.screen, &toneOutput),
      music(toneOutput),
      keys(waiter),
      lineInput(display, keys),
      soundInput(devices.input ? &waiter : nullptr) {
  waiter.ShowBeforeWaits(&display);
}

int Program::Run(const Application& application) {
  StartUpFacts facts;
  facts.osMajorVersion = ReadOsMajorVersion();
  return Run(application, facts);
}

int Program::Run(const Application& application, StartUpFacts facts) {
  // The memory check: all of the program's working storage is obtained up front.
  std::unique_ptr<ProgramServices> services;
  try {
    services = std::make_unique<ProgramServices>(devices_);
  } catch (const std::bad_alloc&) {
    facts.storageObtained = false;
  }
  Console& console = devices_.console;
  if (const auto failure = FailedStartUpCheck(facts)) {
    console.Write(*failure);
    if (!console.ErrorsShowWithText()) console.WriteErrorLine(*failure);
    console.Finish();
    return kExitFailure;
  }

  const Ending ending = RunApplication(*services, application);
  return End(*services, ending);
}

Program::Ending Program::RunApplication(ProgramServices& services, const Application& application) {
  try {
    // Program start: the tone output prepared, the music settings at their
    // defaults; a fresh Lifecycle has no pending fault and the application's
    // variables start at 0 and empty.
    services.toneOutput.InitToneOutput();
    services.music.ResetMusicSettings();
    application(services);
    return Ending::Normal;
  } catch (const RunTimeError& error) {
    Report(services, error.Number());
    return Ending::AfterReport;
  } catch (const ProgramEnd&) {
    return Ending::Normal;
  } catch (const ProgramClosed&) {
    return Ending::Closed;
  } catch (const OutputError& failure) {
    devices_.console.WriteErrorLine(ProgramMessage(failure.what()));
    return Ending::OutputFailed;
  } catch (const std::exception& fault) {
    // Not a run-time error of the program's own: a fault in the system itself.
    devices_.console.WriteErrorLine(ProgramMessage(std::string("internal fault: ") + fault.what()));
    return Ending::InternalFault;
  }
}

void Program::Report(ProgramServices& services, std::uint16_t errorNumber) {
  // A pending numeric fault is reported instead of the error given.
  if (const std::uint16_t pending = services.lifecycle.TakePendingFault(); pending != 0) errorNumber = pending;
  const std::string text = ErrorReportText(errorNumber, services.lifecycle.ProgramCounter());
  Console& console = devices_.console;
  bool shownOnConsole = false;
  if (services.display.InGraphicsMode()) {
    services.display.SetColors(kReportColour, std::nullopt);
    services.display.NewLine();
    for (const char byte : text) services.display.WriteByte(static_cast<std::uint8_t>(byte));
  } else {
    // Still in the start-up text mode: the report goes to the terminal, on the
    // line below the cursor.
    console.Write("\n" + text);
    shownOnConsole = true;
  }
  // Returning to text mode closes the window and with it a report drawn there,
  // so the report also goes to standard error (unless it is already shown there).
  if (!(shownOnConsole && console.ErrorsShowWithText())) console.WriteErrorLine(text);
}

int Program::End(ProgramServices& services, Ending ending) {
  const bool failed = ending != Ending::Normal && ending != Ending::Closed;
  const int status = failed ? kExitFailure : kExitNormal;
  if (ending == Ending::Closed || ending == Ending::InternalFault) {
    services.toneOutput.StopToneOutput();
  } else {
    // The queued notes play out first; the host may still close the program meanwhile.
    try {
      services.toneOutput.ShutdownToneOutput();
    } catch (const ProgramClosed&) {
      services.toneOutput.StopToneOutput();
    }
  }
  if (devices_.atProgramEnd) devices_.atProgramEnd(services.display.GetPicture(), services.display.GetPalette());
  services.display.ReturnToTextMode();
  devices_.console.Finish();
  return status;
}

}  // namespace hm
