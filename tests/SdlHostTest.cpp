// The SDL host without a window (its window is checked under Xvfb by
// sdl_window.sh): what it does to the process around it.
#include "hosts/sdl/SdlHost.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

}  // namespace
}  // namespace hm
