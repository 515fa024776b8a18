// SPDX-License-Identifier: GPL-2.0-or-later
// The note queue and its tick, checked tick by tick against the timeline the
// tuner relies on.
#include "sound/ToneOutput.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/Fakes.hpp"

namespace hm {
namespace {

using test::TickTestClock;
using Kind = TickTestClock::Kind;
using Event = TickTestClock::Event;

class ToneOutputTest : public ::testing::Test {
 protected:
  // Each test starts with the output initialised, Idle and at tick 0.
  ToneOutputTest() { tone.InitToneOutput(); }
  void Enqueue(const std::vector<NoteEntry>& entries) {
    for (const NoteEntry& e : entries) tone.EnqueueNote(e.divisor, e.soundTicks, e.silenceTicks);
  }
  // Runs ticks until the output is Idle and gives the number of that tick, counted from the
  // clock's start and not from the call.
  std::uint64_t IdleTick() {
    return time.RunUntil([this] { return !tone.IsOutputActive(); });
  }

  // Must stay declared before tone: it is then built first and destroyed last, and tone's
  // destructor still stops the ticks on it.
  TickTestClock time;
  ToneOutput tone{time, time};
};

Event Div(std::uint64_t tick, std::uint16_t divisor) { return {tick, Kind::Divisor, divisor}; }
Event Off(std::uint64_t tick) { return {tick, Kind::Off, 0}; }

// Entries queued back to back while Idle: when WaitForeground is satisfied,
// when the output goes Idle, and every tone-generator change on the way.
TEST_F(ToneOutputTest, Timelines) {
  struct Case {
    const char* name;
    std::vector<NoteEntry> entries;
    // Ten ticks before the last entry's tone ends, or the tick that entry is taken on if its tone
    // is no longer than that. The tail is not waited for.
    std::uint64_t foregroundTick;
    std::uint64_t idleTick;
    std::vector<Event> divisorEvents;  // after InitToneOutput's speaker-off
  };
  // Tick 1 takes the first entry. The reference note sounds for 1974 ticks, so its tail starts on
  // 1 + 1974 = 1975 and Idle comes on 1975 + 281 = 2256; the foreground is free on 1975 - 10 =
  // 1965. A following entry is taken on the very tick the previous one ends, and an entry with
  // neither tone nor tail uses up no tick. Div(0, 36) comes from queueing while Idle, before any
  // tick.
  const std::vector<Case> cases = {
      {"reference note", {{7231, 1974, 281}}, 1965, 2256, {Div(0, 36), Div(1, 7231), Div(1975, 36), Off(2256)}},
      {"short entry 8/0", {{1807, 8, 0}}, 1, 9, {Div(0, 36), Div(1, 1807), Off(9)}},
      {"two entries", {{7231, 1974, 281}, {5423, 1974, 281}}, 2256 + 1964, 2256 + 2255,
       {Div(0, 36), Div(1, 7231), Div(1975, 36), Div(2256, 5423), Div(4230, 36), Off(4511)}},
      {"two legato whole notes", {{1129, 1165, 0}, {1129, 1165, 0}}, 2321, 2331,
       {Div(0, 36), Div(1, 1129), Div(1166, 1129), Off(2331)}},
      {"rest", {{36, 255, 36}}, 246, 292, {Div(0, 36), Div(1, 36), Div(256, 36), Off(292)}},
      {"divisor below 36 plays as 36", {{20, 10, 0}, {0, 5, 0}}, 11, 16, {Div(0, 36), Div(1, 36), Div(11, 36), Off(16)}},
      {"high word", {{1807, 65541, 0}}, 65532, 65542, {Div(0, 36), Div(1, 1807), Off(65542)}},
      {"low word 0 with high word 1", {{1807, 65536, 0}}, 65527, 65537, {Div(0, 36), Div(1, 1807), Off(65537)}},
      {"no tone, only a tail", {{1807, 0, 5}}, 1, 6, {Div(0, 36), Div(1, 36), Off(6)}},
      {"no tone, no tail", {{1807, 0, 0}, {2410, 4, 0}}, 1, 5, {Div(0, 36), Div(1, 2410), Off(5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TickTestClock time;
    ToneOutput tone(time, time);
    tone.InitToneOutput();
    // Counted before anything is queued, so that the events of InitToneOutput can be cut off the
    // front of the list below.
    const auto initEvents = time.DivisorEvents().size();
    for (const NoteEntry& e : c.entries) tone.EnqueueNote(e.divisor, e.soundTicks, e.silenceTicks);
    EXPECT_EQ(time.Tick(), 0u) << "queueing never waits for a free queue";
    tone.WaitForeground();
    EXPECT_EQ(time.Tick(), c.foregroundTick);
    EXPECT_EQ(time.RunUntil([&] { return !tone.IsOutputActive(); }), c.idleTick);
    std::vector<Event> events = time.DivisorEvents();
    events.erase(events.begin(), events.begin() + static_cast<long>(initEvents));
    EXPECT_EQ(events, c.divisorEvents);
    EXPECT_FALSE(time.Fast());
    EXPECT_EQ(time.Unguarded(), 0);
  }
}

TEST_F(ToneOutputTest, QueueCountHoldsTheSecondEntryUntilTheFirstTailEnds) {
  Enqueue({{7231, 1974, 281}, {5423, 1974, 281}});
  EXPECT_EQ(tone.QueueCount(), 2);
  // The first entry leaves the queue on tick 1, when it starts to play, so the count is 1 from
  // there through tick 2255.
  for (std::uint64_t tick = 1; tick < 2256; ++tick) {
    time.RunTicks(1);
    ASSERT_EQ(tone.QueueCount(), 1) << "tick " << tick;
  }
  time.RunTicks(1);
  EXPECT_EQ(tone.QueueCount(), 0);
  // The second entry is taken on tick 2256 itself, and its full 1974 ticks are still to run.
  EXPECT_EQ(tone.RemainingPhaseTicks(), 1974u);
}

TEST_F(ToneOutputTest, The33rdEntryWaitsUntilTheFirstIsTakenAndNothingIsDropped) {
  std::vector<NoteEntry> entries;
  // Every divisor is different and above the rest divisor, so the order can be read back from the
  // log and no note is mistaken for a rest.
  for (std::uint16_t i = 0; i < 33; ++i) entries.push_back({static_cast<std::uint16_t>(1000 + i), 3, 1});
  Enqueue({entries.begin(), entries.begin() + 32});
  EXPECT_EQ(time.Tick(), 0u);
  EXPECT_EQ(tone.QueueCount(), 32);
  // The queue is full, so this call runs tick 1, which takes the first entry, and then fills the
  // freed slot: the count is 32 again.
  Enqueue({entries.back()});
  EXPECT_EQ(time.Tick(), 1u);
  EXPECT_EQ(tone.QueueCount(), 32);
  IdleTick();
  std::vector<std::uint16_t> played;
  for (const Event& e : time.DivisorEvents())
    if (e.kind == Kind::Divisor && e.divisor != kRestDivisor) played.push_back(e.divisor);
  ASSERT_EQ(played.size(), 33u);
  for (std::size_t i = 0; i < 33; ++i) EXPECT_EQ(played[i], entries[i].divisor);
  // Each entry lasts 3 + 1 = 4 ticks and the first is taken on tick 1, so the end is on 33 x 4 + 1
  // = 133.
  EXPECT_EQ(time.Tick(), 33u * 4u + 1u);
}

TEST_F(ToneOutputTest, WaitForegroundIdleReturnsAtOnce) {
  tone.WaitForeground();
  EXPECT_EQ(time.Tick(), 0u);
}

TEST_F(ToneOutputTest, WaitForegroundDuringASilentTailReturnsWithTenTicksLeft) {
  Enqueue({{7231, 1974, 281}});
  // 1 + 1974: the tick on which the tone ends and the tail begins.
  time.RunTicks(1975);
  EXPECT_EQ(tone.RemainingPhaseTicks(), 281u);
  tone.WaitForeground();
  // With no further entry queued, the wait runs 281 - 10 = 271 ticks of the tail, from 1975 to
  // 2246.
  EXPECT_EQ(time.Tick(), 2246u);
  EXPECT_EQ(tone.RemainingPhaseTicks(), 10u);
}

TEST_F(ToneOutputTest, ShutdownPlaysEverythingOutThenLeavesTheSpeakerOffAndTheTicksSlow) {
  Enqueue({{7231, 1974, 281}});
  tone.WaitForeground();
  // The wait above ended on tick 1965 with the note still sounding; the shutdown runs the other
  // 291 ticks.
  tone.ShutdownToneOutput();
  EXPECT_EQ(time.Tick(), 2256u);
  EXPECT_EQ(tone.State(), OutputState::Idle);
  EXPECT_FALSE(time.Fast());
  EXPECT_EQ(time.Events().back().kind, Kind::Off);
  EXPECT_EQ(time.Unguarded(), 0);
}

TEST_F(ToneOutputTest, EveryThirtySecondTickGoesOnToTheSystemClockAndOneMoreAtTheStop) {
  Enqueue({{7231, 1974, 281}});
  time.RunTicks(31);
  EXPECT_EQ(tone.SystemTicksPassedOn(), 0u);
  EXPECT_EQ(tone.SystemTickCountdown(), 1);
  time.RunTicks(1);
  EXPECT_EQ(tone.SystemTicksPassedOn(), 1u);
  EXPECT_EQ(tone.SystemTickCountdown(), 32);
  EXPECT_EQ(IdleTick(), 2256u);
  // 2256 ticks hold 70 full rounds of 32, up to tick 2240. The 16 left over are covered by the one
  // extra tick at the stop, which also sets the countdown back to 32.
  EXPECT_EQ(tone.SystemTicksPassedOn(), 2240u / 32u + 1u);
  EXPECT_EQ(tone.SystemTickCountdown(), 32);
}

TEST_F(ToneOutputTest, StopKeepsTheQueueAndTheNextEntryRestartsWithTheOldestFirst) {
  Enqueue({{1000, 5, 0}, {2000, 5, 0}});
  // Tick 1 takes the entry with divisor 1000, so the stop cuts that one short and leaves 2000
  // queued.
  time.RunTicks(2);
  tone.StopToneOutput();
  EXPECT_FALSE(tone.IsOutputActive());
  EXPECT_EQ(tone.QueueCount(), 1);
  tone.WaitForeground();  // Idle: at once
  Enqueue({{3000, 5, 0}});
  const std::uint64_t restart = time.Tick();
  IdleTick();
  std::vector<Event> events = time.DivisorEvents();
  std::vector<std::uint16_t> afterRestart;
  for (const Event& e : events)
    if (e.tick > restart && e.kind == Kind::Divisor) afterRestart.push_back(e.divisor);
  EXPECT_EQ(afterRestart, (std::vector<std::uint16_t>{2000, 3000}));
}

TEST_F(ToneOutputTest, AFullQueueLeftByAStopIsPlayedRatherThanWaitedOnForever) {
  Enqueue(std::vector<NoteEntry>(32, NoteEntry{1000, 2, 0}));
  // No tick has run yet, so all 32 entries are still queued and the output is Idle. The next
  // Enqueue has to start the ticks itself, or no slot would ever come free.
  tone.StopToneOutput();
  Enqueue({{2000, 2, 0}});
  EXPECT_EQ(time.Tick(), 1u);
  EXPECT_EQ(tone.QueueCount(), 32);
}

TEST_F(ToneOutputTest, TheBellQueuesItsEntryWithoutWaiting) {
  std::vector<NoteEntry> seen;
  tone.SetEntryObserver([&](const NoteEntry& e) { seen.push_back(e); });
  tone.RingBell();
  EXPECT_EQ(time.Waits(), 1);  // only the free-slot test, satisfied at once
  EXPECT_EQ(time.Tick(), 0u);
  EXPECT_EQ(seen, (std::vector<NoteEntry>{kBellEntry}));
  EXPECT_EQ(kBellEntry, (NoteEntry{1492, 144, 0}));
  // Taken on tick 1, then 144 ticks of tone and no tail.
  EXPECT_EQ(IdleTick(), 145u);
}

TEST_F(ToneOutputTest, DestroyingAPlayingOutputStopsTheTicks) {
  // Declared outside the block so that it outlives the output and can be asked afterwards.
  TickTestClock other;
  {
    ToneOutput playing(other, other);
    playing.InitToneOutput();
    playing.EnqueueNote(1807, 100, 0);
    EXPECT_TRUE(other.Fast());
  }
  EXPECT_FALSE(other.Fast());
}

}  // namespace
}  // namespace hm
