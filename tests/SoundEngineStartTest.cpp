// SPDX-License-Identifier: GPL-2.0-or-later
// Where the sound engine puts a start of the fast ticks made between two
// renders, and when it has nothing left to do (Idle): what lets the SDL host
// start a note at the next buffer and park its stream while idle.
#include "sound/SoundEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace hm {
namespace {

struct RecordTick final : TickHandler {
  SoundEngine* engine = nullptr;
  std::vector<std::uint64_t> at;  // units of each tick
  void OnTimeBaseTick() override {
    at.push_back(engine->NowUnits());
    engine->StopFastTicks();
  }
};

TEST(SoundEngineStartTest, AStartBetweenRendersTicksOnePeriodAfterTheNextBufferOrThePresentAtTheEarliest) {
  struct Case {
    const char* name;
    std::uint32_t rate;
    bool atNextBuffer;
  };
  const Case cases[] = {
      {"48 kHz, as the headless host", 48000, false},
      {"48 kHz, at the next buffer", 48000, true},
      {"44.1 kHz, at the next buffer", 44100, true},
      {"8 kHz, where a tick is shorter than the look-ahead", 8000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundEngine engine(SoundSettings{c.rate});
    engine.PlaceStartsAtNextBuffer(c.atNextBuffer);
    RecordTick tick;
    tick.engine = &engine;
    engine.Render(nullptr, 1000);
    const std::uint64_t present = engine.NowUnits();
    ASSERT_EQ(present, (1000 + SoundEngine::kLookaheadSamples) * kUnitsPerSample);
    engine.StartFastTicks(tick);
    engine.Render(nullptr, 1000);
    ASSERT_EQ(tick.at.size(), 1u);
    const std::uint64_t period = std::uint64_t{kClocksPerTick} * c.rate;
    const std::uint64_t expected =
        c.atNextBuffer ? std::max(1000 * kUnitsPerSample + period, present) : present + period;
    EXPECT_EQ(tick.at[0], expected);
  }
}

TEST(SoundEngineStartTest, IdleOnlyOnceEverySampleOfTheLastToneIsOut) {
  SoundEngine engine(SoundSettings{});
  EXPECT_TRUE(engine.Idle()) << "nothing has sounded yet";
  engine.SoundDivisor(1807);
  EXPECT_FALSE(engine.Idle());
  std::vector<std::int16_t> samples(4800);
  engine.Render(samples.data(), samples.size());
  engine.SpeakerOff();
  EXPECT_FALSE(engine.Idle()) << "the ramp and the step's tail are still to come";
  std::size_t lastSound = 0, rendered = 0;
  for (; !engine.Idle() && rendered < 48000; ++rendered) {
    std::int16_t sample = 0;
    engine.Render(&sample, 1);
    if (sample != 0) lastSound = rendered;
  }
  ASSERT_TRUE(engine.Idle());
  EXPECT_GT(lastSound, 0u);
  engine.Render(samples.data(), samples.size());
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }))
      << "idle, the engine renders only silence";
  EXPECT_TRUE(engine.Idle());
  RecordTick tick;
  tick.engine = &engine;
  engine.StartFastTicks(tick);
  EXPECT_FALSE(engine.Idle()) << "a tick is due";
}

}  // namespace
}  // namespace hm
