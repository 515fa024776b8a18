// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL time base, on SDL's dummy audio driver and on its timer fallback: no
// test needs a live audio server. Only behaviour is checked, never wall time.
#include "hosts/sdl/SdlAudioClock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

#include "common/RunTimeError.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {
namespace {

struct Mode {
  const char* name;
  bool silent;
};
const Mode kModes[] = {{"dummy audio driver", false}, {"timer thread", true}};

std::unique_ptr<SdlAudioClock> Open(const Mode& mode) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  return OpenSdlAudio(AudioOptions{SoundSettings{}, 512, mode.silent});
}

TEST(SdlAudioClockTest, NotesPlayOutOnTheTicksOfTheAudioStreamOrTheTimer) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    auto time = Open(mode);
    if (mode.silent) {
      EXPECT_FALSE(time->HasAudioDevice());
    }
    ToneOutput tone(*time, time->Engine());
    tone.InitToneOutput();
    tone.EnqueueNote(1807, 8, 0);
    tone.EnqueueNote(2410, 8, 2);
    tone.WaitForeground();
    EXPECT_EQ(tone.QueueCount(), 0);
    tone.ShutdownToneOutput();
    EXPECT_FALSE(tone.IsOutputActive());
    EXPECT_GE(time->TickCount(), 19u);
  }
}

TEST(SdlAudioClockTest, ClosingEndsEveryWaitNowAndLater) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    auto time = Open(mode);
    ToneOutput tone(*time, time->Engine());
    tone.InitToneOutput();
    tone.EnqueueNote(1807, 60000, 0);  // far longer than the test
    auto waiting = std::async(std::launch::async, [&] { tone.WaitForeground(); });
    time->RequestClose();
    EXPECT_THROW(waiting.get(), ProgramClosed);
    EXPECT_THROW(tone.ShutdownToneOutput(), ProgramClosed);
    EXPECT_THROW(time->WaitUntil([] { return true; }), ProgramClosed);
    tone.StopToneOutput();  // the hold still works after the close
  }
}

// True once the clock's stream has parked, looking every 10 ms for at most 5 s.
bool ParksSoon(SdlAudioClock& clock) {
  for (int i = 0; i < 500; ++i) {
    if (clock.Parked()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Idle, the stream parks (no buffer rendered, no wake-up); the next note wakes
// it and plays out in full, and the stream parks again after it.
TEST(SdlAudioClockTest, TheStreamParksWhileIdleAndTheNextNoteWakesIt) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    auto time = Open(mode);
    ToneOutput tone(*time, time->Engine());
    tone.InitToneOutput();
    ASSERT_TRUE(ParksSoon(*time));
    const std::uint64_t ticksBefore = time->TickCount();
    tone.EnqueueNote(1807, 8, 0);
    tone.WaitForeground();
    tone.ShutdownToneOutput();
    EXPECT_GE(time->TickCount(), ticksBefore + 8);
    EXPECT_TRUE(ParksSoon(*time));
  }
}

TEST(SdlAudioClockTest, WaitingWithTheTickHeldOffIsAFault) {
  auto time = Open(kModes[1]);
  time->HoldOffTick();
  time->HoldOffTick();  // nests
  EXPECT_THROW(time->WaitUntil([] { return false; }), std::logic_error);
  time->AllowTick();
  time->AllowTick();
  time->WaitUntil([] { return true; });
}

}  // namespace
}  // namespace hm
