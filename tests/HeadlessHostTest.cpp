// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lifecycle/Program.hpp"
#include "tests/Fakes.hpp"
#include "hosts/headless/HeadlessHost.hpp"

namespace hm {
namespace {

using QuietConsole = test::RecordingConsole;

// A folder of this test process's own for its snapshots.
std::filesystem::path SnapFolder() {
  const auto folder = std::filesystem::path(testing::TempDir()) / ("hm-headless-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// One key as the fake program read it, and when.
struct Read {
  Keystroke key;
  std::uint64_t sample;      // virtual time at the read
  std::uint64_t tick;        // fast ticks run before it
  std::size_t typedAhead;    // keys waiting just before the read (0: the program blocked)
};

// The note of string 1: 1974 ticks of tone and 281 of silence; waiting for it in
// the foreground returns 1965 ticks after it starts.
constexpr NoteEntry kNote{1807, 1974, 281};
constexpr std::uint64_t kForegroundTicks = 1965;

// A tiny program over the headless host: reads keys until the host closes it.
// Key '1' plays the note in the foreground (the program blocks on the tone
// output), key 'b' queues it in the background.
struct FakeProgram {
  explicit FakeProgram(const std::string& script, std::uint32_t rate = kDefaultSampleRate)
      : host(Settings(script, rate), &console) {}

  static HeadlessSettings Settings(const std::string& script, std::uint32_t rate = kDefaultSampleRate) {
    HeadlessSettings settings;
    settings.sound.sampleRate = rate;
    settings.script = ParseKeyScript(script);
    settings.snapDir = SnapFolder().string();
    return settings;
  }

  int Run() {
    return host.Execute([this] {
      Program program(host.Devices());
      return program.Run(
          [this](ProgramServices& s) {
            for (;;) {
              const std::size_t waiting = host.TypeAhead().Size();
              const Keystroke key = s.keys.ReadKeystroke();
              reads.push_back(Read{key, host.Time().NowSamples(), host.Time().TickCount(), waiting});
              if (key.code == '1' || key.code == 'b') s.toneOutput.EnqueueNote(note.divisor, note.soundTicks, note.silenceTicks);
              if (key.code == '1') s.toneOutput.WaitForeground();
              if (key.code == 'e') s.lifecycle.EndProgram();
            }
          },
          StartUpFacts{6, true, true});
    });
  }

  std::vector<std::uint8_t> Codes() const {
    std::vector<std::uint8_t> codes;
    for (const Read& read : reads) codes.push_back(read.key.code);
    return codes;
  }

  NoteEntry note = kNote;  // what keys 1 and b play
  QuietConsole console;
  HeadlessHost host;
  std::vector<Read> reads;
};

TEST(HeadlessHost, KeysArePressedOnlyWhenTheProgramBlocks) {
  FakeProgram program("2,1,1");
  EXPECT_EQ(program.Run(), 0) << "the used-up script closes the program";
  ASSERT_EQ(program.Codes(), (std::vector<std::uint8_t>{'2', '1', '1'}));
  EXPECT_EQ(program.reads[0].tick, 0u);
  EXPECT_EQ(program.reads[1].tick, 0u) << "no time passes while the script presses keys";
  EXPECT_EQ(program.reads[1].typedAhead, 0u);
  // The second 1 was pressed while the first note sounded, so it waited in the
  // type-ahead and was read as soon as the note let the program go on.
  EXPECT_EQ(program.reads[2].typedAhead, 1u);
  EXPECT_EQ(program.reads[2].tick, kForegroundTicks);
}

TEST(HeadlessHost, AWaitLastsAcrossBlocks) {
  // The note's wait (3.37 s) ends inside the 5 s wait; the rest of the wait runs
  // at the next block, the key wait, and only then is 2 pressed.
  FakeProgram program("1,wait=5000,2");
  program.Run();
  ASSERT_EQ(program.Codes(), (std::vector<std::uint8_t>{'1', '2'}));
  const std::uint64_t start = program.reads[0].sample;
  EXPECT_EQ(program.reads[1].sample, start + program.host.Time().SamplesFromMilliseconds(5000));
}

TEST(HeadlessHost, AWaitShorterThanTheNoteEndsWhileTheProgramStillWaits) {
  // 2 is pressed 1 s into the note, into the type-ahead, and read after the note.
  FakeProgram program("1,wait=1000,2");
  program.Run();
  ASSERT_EQ(program.Codes(), (std::vector<std::uint8_t>{'1', '2'}));
  EXPECT_EQ(program.reads[1].typedAhead, 1u);
  EXPECT_EQ(program.reads[1].tick, kForegroundTicks);
}

TEST(HeadlessHost, AWaitEndingOnTheSampleTheNoteEndsLetsTheProgramGoOnFirst) {
  // A note whose foreground wait ends 165,024 samples (3438 ms at 48 kHz, to the
  // sample) after it starts: on a tick that falls on a whole millisecond.
  constexpr std::uint32_t kSoundTicks = 2012;
  constexpr std::uint64_t kNoteEndMs = 3438;
  const std::uint64_t samplesPerMs = kDefaultSampleRate / 1000;
  FakeProgram probe("1,2");
  probe.note.soundTicks = kSoundTicks;
  probe.Run();
  ASSERT_EQ(probe.reads.size(), 2u);
  const std::uint64_t noteEnd = probe.reads[1].sample - probe.reads[0].sample;
  ASSERT_EQ(noteEnd, kNoteEndMs * samplesPerMs);

  // A wait that ends with the note's goes on at the program's next block, as one
  // that ends after it: 2 is pressed once the program waits for a key.
  struct Case {
    std::uint64_t waitMs;
    std::size_t typedAhead;  // 1: pressed while the note still held the program
    std::uint64_t readAt;    // samples after the note's start
  };
  const Case cases[] = {
      {kNoteEndMs - 1, 1, noteEnd},
      {kNoteEndMs, 0, noteEnd},
      {kNoteEndMs + 1, 0, noteEnd + samplesPerMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitMs);
    FakeProgram program("1,wait=" + std::to_string(c.waitMs) + ",2");
    program.note.soundTicks = kSoundTicks;
    program.Run();
    ASSERT_EQ(program.Codes(), (std::vector<std::uint8_t>{'1', '2'}));
    EXPECT_EQ(program.reads[1].typedAhead, c.typedAhead);
    EXPECT_EQ(program.reads[1].sample - program.reads[0].sample, c.readAt);
  }
}

TEST(HeadlessHost, AWaitForAKeyLetsBackgroundMusicPlay) {
  FakeProgram program("b,wait=1000,x");
  program.Run();
  ASSERT_EQ(program.Codes(), (std::vector<std::uint8_t>{'b', 'x'}));
  EXPECT_EQ(program.reads[1].sample - program.reads[0].sample, program.host.Time().SamplesFromMilliseconds(1000));
  // 1000 ms is 582.6 ticks.
  EXPECT_GE(program.reads[1].tick, 582u);
  EXPECT_LE(program.reads[1].tick, 583u);
}

TEST(HeadlessHost, TheTypeAheadHoldsFifteenKeysAndCtrlBreakEmptiesIt) {
  struct Case {
    const char* script;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"1,text=ABCDEFGHIJKLMNOPQRST", {'1', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'}},
      {"1,x,y,ctrl-break,z", {'1', 0, 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FakeProgram program(c.script);
    program.Run();
    EXPECT_EQ(program.Codes(), c.codes);
  }
}

TEST(HeadlessHost, SnapshotsAreWrittenAtOnce) {
  const std::filesystem::path folder = SnapFolder();
  FakeProgram program("snap=early,1,snap=late");
  program.Run();
  EXPECT_TRUE(std::filesystem::exists(folder / "early.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "late.png"));
  EXPECT_TRUE(program.console.errors.empty());
  std::filesystem::remove_all(folder);
}

TEST(HeadlessHost, EndProgramLetsTheNoteFinishWhileTheScriptIsUsedUp) {
  FakeProgram program("b,e");
  EXPECT_EQ(program.Run(), 0);
  EXPECT_EQ(program.Codes(), (std::vector<std::uint8_t>{'b', 'e'}));
  EXPECT_GE(program.host.Time().TickCount(), kNote.soundTicks + kNote.silenceTicks);
}

TEST(HeadlessHost, AnUnwritableSnapshotIsNamedAndMakesTheRunFail) {
  HeadlessSettings settings = FakeProgram::Settings("snap=x");
  settings.snapDir = "/nonexistent-folder/deeper";
  QuietConsole console;
  HeadlessHost host(std::move(settings), &console);
  const int status = host.Execute([&] {
    Program program(host.Devices());
    return program.Run([](ProgramServices& s) { s.keys.ReadKeys(1); }, StartUpFacts{6, true, true});
  });
  EXPECT_EQ(status, 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_NE(console.errors[0].find("x.png"), std::string::npos) << console.errors[0];
}

}  // namespace
}  // namespace hm
