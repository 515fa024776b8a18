// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL host without a window (its window is checked under Xvfb by
// sdl_window.sh): what it does to the process around it.
#include "hosts/sdl/SdlHost.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "common/RunTimeError.hpp"

namespace hm {
namespace {

// Ctrl-C or a kill in the terminal ends the process as it would any other: the
// host keeps SDL from catching the signals (SDL would turn them into a quit event
// that nothing reads before the window opens), also once its audio has started.
TEST(SdlHostDeathTest, SignalsFromTheTerminalStillEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int signal;
    const char* audioDriver;
  };
  const Case cases[] = {
      {"Ctrl-C, audio device open", SIGINT, "dummy"},
      {"kill, audio device open", SIGTERM, "dummy"},
      {"Ctrl-C, no audio device (timer thread)", SIGINT, "no-such-driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          ::setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
          SdlHost host(SdlHostSettings{});
          std::raise(c.signal);
          std::_Exit(0);
        },
        testing::KilledBySignal(c.signal), "");
  }
}

// While the program runs, SIGINT, SIGTERM and SIGHUP end it as the window's
// close does: its waits throw ProgramClosed (the sound is silenced with the
// audio clock), it ends in order, and Execute returns 128 + the signal's
// number. Afterwards the signals act as before.
TEST(SdlHostTest, ASignalEndsTheProgramAsClosingTheWindowDoes) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlHost host(SdlHostSettings{});
    ProgramDevices devices = host.Devices();
    bool keyClosed = false, clockClosed = false;
    const int status = host.Execute([&] {
      std::raise(c.signal);
      try {
        devices.keyboard.WaitKeystroke();
      } catch (const ProgramClosed&) {
        keyClosed = true;
      }
      try {
        devices.clock.WaitUntil([] { return false; });
      } catch (const ProgramClosed&) {
        clockClosed = true;
      }
      return 0;
    });
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_TRUE(keyClosed);
    EXPECT_TRUE(clockClosed);
    struct sigaction now{};
    sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

}  // namespace
}  // namespace hm
