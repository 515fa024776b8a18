// SPDX-License-Identifier: GPL-2.0-or-later
// Virtual time: waits that run ticks, deadlines, the hook, the WAV file.
#include "hosts/VirtualClock.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/RunTimeError.hpp"
#include "hosts/headless/SoundFileWriter.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/ToneOutput.hpp"
#include "tests/WavLayout.hpp"

namespace hm {
namespace {

// Drives a VirtualClock directly and through ToneOutput, then checks how many ticks ran, which
// sample the clock stands on and what reached the WAV file. Time moves only inside calls such as
// RunUntil, WaitUntil and the tone's own waits, so the expected counts are exact. RunUntil takes
// an absolute sample position as its deadline, not a length. The file tests let Finish or the
// clock's destructor complete the WAV, then read it back through ParseWavLayout.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Both bytes go through uint8_t first, since a negative char would spread its sign over the other
// byte. Bytes 34 12 (hex) give 0x1234.
std::uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The process id keeps test runs at the same time from sharing a file, and the name keeps the
// tests of one run apart.
std::filesystem::path TempWav(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("hm-vtb-") + name + "-" + std::to_string(::getpid()) + ".wav");
}

// A clock whose sound goes into a WAV file, as the headless host's --wav.
VirtualClockOptions WavOptions(std::uint32_t rate, const std::filesystem::path& path) {
  VirtualClockOptions options;
  options.sound = SoundSettings{rate};
  // The writer gets the same rate as the sound settings, so the header's rate matches the samples
  // rendered. It opens the file here, before a clock exists.
  options.sink = std::make_unique<SoundFileWriter>(path.string(), rate);
  return options;
}

TEST(VirtualClockTest, TheReferenceNoteReturnsAndEndsOnItsTicks) {
  VirtualClock time;
  // The tone uses the clock and its engine, so it is declared after the clock and destroyed before
  // it.
  ToneOutput tone(time, time.Engine());
  MusicMacro music(tone);
  tone.InitToneOutput();
  music.ResetMusicSettings();
  music.PlayMacro("o3l1e....");
  EXPECT_EQ(time.TickCount(), 1965u);
  // The wait ends on the sample boundary after tick 1965 (3.373 s after the call).
  EXPECT_EQ(time.NowSamples(), 1965ull * 2048 * 48000 / kToneClockHz + 1);
  // Shutdown passes time too: another 291 ticks, from 1965 to 2256, before the fast ticks stop.
  tone.ShutdownToneOutput();
  EXPECT_EQ(time.TickCount(), 2256u);
  EXPECT_FALSE(time.Engine().FastTicksRunning());
}

TEST(VirtualClockTest, RunUntilStopsOnTheTickThatSatisfiesOrAtTheDeadline) {
  VirtualClock time;
  ToneOutput tone(time, time.Engine());
  tone.InitToneOutput();
  tone.EnqueueNote(1807, 1000, 0);
  // The equality holds only because the condition is tested after each tick; a test after several
  // ticks could step past 5.
  EXPECT_TRUE(time.RunUntil([&] { return time.TickCount() == 5; }, time.SamplesFromMilliseconds(1000)));
  EXPECT_EQ(time.TickCount(), 5u);
  const std::uint64_t deadline = time.NowSamples() + time.SamplesFromMilliseconds(10);
  EXPECT_FALSE(time.RunUntil([] { return false; }, deadline));
  EXPECT_EQ(time.NowSamples(), deadline);
  // Every tick whose position lies before the deadline has run: tick k at k x 2048 x 48000 units.
  EXPECT_EQ(time.TickCount(), (deadline * kToneClockHz - 1) / (2048u * 48000u));
  // By the 3.373 s for 1965 ticks above, a tick lasts about 1.72 ms. Five ticks and 10 ms make
  // about 18.6 ms, which holds 10 whole ticks. The - 1 in the formula leaves out a tick that falls
  // exactly on the deadline.
  EXPECT_EQ(time.TickCount(), 10u);
  // Without fast ticks time still passes, silently.
  tone.StopToneOutput();
  EXPECT_FALSE(time.RunUntil([] { return false; }, deadline + 480));
  EXPECT_EQ(time.NowSamples(), deadline + 480);
}

TEST(VirtualClockTest, WaitsThatCouldNeverEndAreFaults) {
  VirtualClock time;
  // WaitUntil has no deadline, so with no tick to change the condition it throws instead of
  // looping for ever. The condition is tested first, which is why the next call returns.
  EXPECT_THROW(time.WaitUntil([] { return false; }), std::logic_error);  // no ticks run
  time.WaitUntil([] { return true; });                                   // holds at once: fine
  time.HoldOffTick();
  EXPECT_THROW(time.WaitUntil([] { return false; }), std::logic_error);
  time.AllowTick();
}

TEST(VirtualClockTest, TheBeforeWaitHookRunsOnlyWhenTheProgramBlocks) {
  VirtualClock time;
  ToneOutput tone(time, time.Engine());
  tone.InitToneOutput();
  int calls = 0;
  // 99 is a value the hook would not see, so the 0 expected below proves that it ran before the
  // first tick.
  std::uint64_t tickInHook = 99;
  time.SetBeforeWait([&](const std::function<bool()>& condition) {
    ++calls;
    tickInHook = time.TickCount();
    EXPECT_FALSE(condition());
    // Runs time from within the hook without calling the hook again, as calls stays 1. These ticks
    // count towards the same wait, so it still ends on tick 1965.
    time.RunUntil([] { return false; }, time.NowSamples() + time.SamplesFromMilliseconds(100));  // wait=100
  });
  tone.WaitForeground();  // Idle: no block
  EXPECT_EQ(calls, 0);
  tone.EnqueueNote(1807, 1974, 281);
  tone.WaitForeground();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tickInHook, 0u);
  EXPECT_EQ(time.TickCount(), 1965u);  // the hook's time passing does not move the return
}

TEST(VirtualClockTest, TheWavHoldsAllTheTimeThatPassedSilenceIncluded) {
  struct Case {
    std::uint32_t rate;
    bool note;
  };
  for (const Case c : {Case{48000, true}, Case{22050, false}, Case{44100, true}}) {
    SCOPED_TRACE(c.rate);
    const auto path = TempWav("structure");
    std::uint64_t samples = 0;
    {
      VirtualClock time(WavOptions(c.rate, path));
      ToneOutput tone(time, time.Engine());
      tone.InitToneOutput();
      time.RunUntil([] { return false; }, time.SamplesFromMilliseconds(250));
      if (c.note) {
        tone.EnqueueNote(1807, 100, 20);
        tone.ShutdownToneOutput();
      }
      time.RunUntil([] { return false; }, time.NowSamples() + time.SamplesFromMilliseconds(250));
      // Read from the clock, not worked out from the two 250 ms runs, because the note and its
      // shutdown may add time. It is kept outside the block, as the clock is gone when the file is
      // read.
      samples = time.NowSamples();
      ASSERT_TRUE(time.Finish());
      time.Finish();  // twice is harmless
    }
    const std::string b = ReadFile(path);
    std::filesystem::remove(path);
    const auto layout = wav_test::ParseWavLayout(b);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->rf64) << "a short file is a plain WAV";
    EXPECT_TRUE(layout->pcm);
    EXPECT_EQ(layout->channels, 1);
    EXPECT_EQ(layout->sampleRate, c.rate);
    EXPECT_EQ(layout->byteRate, 2 * c.rate);
    EXPECT_EQ(layout->blockAlign, 2);
    EXPECT_EQ(layout->bitsPerSample, 16);
    ASSERT_EQ(b.size(), layout->dataOffset + 2 * samples);
    EXPECT_EQ(layout->dataSize, 2 * samples);
    // The RIFF size leaves out the tag and the size field itself, 8 bytes in all.
    EXPECT_EQ(layout->riffSize, b.size() - 8);
    // The first 250 ms are silence; a note leaves samples that are not.
    const std::size_t quarterSecond = c.rate / 4;
    bool silentStart = true, sounded = false;
    for (std::size_t i = 0; i < samples; ++i) {
      const auto s = static_cast<std::int16_t>(Le16(b, layout->dataOffset + 2 * i));
      if (i < quarterSecond && s != 0) silentStart = false;
      if (s != 0) sounded = true;
    }
    EXPECT_TRUE(silentStart);
    EXPECT_EQ(sounded, c.note);
  }
}

TEST(VirtualClockTest, TheDestructorCompletesTheWav) {
  const auto path = TempWav("destructor");
  {
    VirtualClock time(WavOptions(48000, path));
    // 4800 samples of 2 bytes make the 9600 bytes expected below. Finish is not called, so the
    // header's sizes depend on the destructor.
    time.RunUntil([] { return false; }, 4800);
  }
  const std::string b = ReadFile(path);
  std::filesystem::remove(path);
  const auto layout = wav_test::ParseWavLayout(b);
  ASSERT_TRUE(layout);
  ASSERT_EQ(b.size(), layout->dataOffset + 9600u);
  EXPECT_EQ(layout->dataSize, 9600u);
}

// A signal handler sets the flag; time stops at the next block, and the WAV
// still gets everything up to then, with its true length.
TEST(VirtualClockTest, AStopRequestEndsTheWaitAndTheWavKeepsWhatPassed) {
  const auto path = TempWav("stop");
  // The type a signal handler may write. The clock is given its address, so it is declared before
  // the clock and outlives it.
  volatile std::sig_atomic_t stop = 0;
  VirtualClockOptions options = WavOptions(48000, path);
  options.stopRequest = &stop;
  {
    VirtualClock time(std::move(options));
    ToneOutput tone(time, time.Engine());
    tone.InitToneOutput();
    time.RunUntil([] { return false; }, 4800);
    tone.EnqueueNote(1807, 100, 20);  // ticks run
    // Sets the flag as a handler would; no signal is raised.
    stop = SIGTERM;
    // Throws before time moves: the clock stays on sample 4800, not 9600, and the WAV holds 4800 /
    // 48000 = 0.1 s.
    EXPECT_THROW(time.RunUntil([] { return false; }, 9600), ProgramClosed);
    // The stop request comes out as ProgramClosed here too, though the condition could never hold.
    EXPECT_THROW(time.WaitUntil([] { return false; }), ProgramClosed);
    EXPECT_EQ(time.NowSamples(), 4800u);
    EXPECT_TRUE(time.Finish());
    EXPECT_NEAR(time.WavSeconds(), 0.1, 1e-9);
  }
  const std::string b = ReadFile(path);
  std::filesystem::remove(path);
  const auto layout = wav_test::ParseWavLayout(b);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->dataSize, 9600u);
  EXPECT_EQ(b.size(), layout->dataOffset + 9600u);
}

TEST(VirtualClockTest, AnUnwritableWavIsReportedAtOnce) {
  EXPECT_THROW(WavOptions(48000, "/nonexistent-dir/x.wav"), std::runtime_error);
}

}  // namespace
}  // namespace hm
