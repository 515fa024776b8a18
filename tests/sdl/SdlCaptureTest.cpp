// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL host's capture on SDL's disk audio driver, which reads a raw file
// as its capture device: the samples come out as they went in, a blocked read
// ends when the window closes, and a device that is not there is refused.
// Only behaviour is checked, never wall time.
#include "hosts/sdl/SdlCapture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "common/OutsideFile.hpp"
#include "common/RunTimeError.hpp"
#include "tests/Fakes.hpp"

namespace hm {
namespace {

// A raw capture file of float samples (the format the host asks for) with a
// ramp that repeats every 1000 samples; SDL's disk driver reads it.
std::vector<float> UseCaptureFile(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i % 1000) / 1000.0f;
  const auto path = std::filesystem::path(testing::TempDir()) / ("hm-capture-" + std::to_string(getpid()) + ".raw");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(count * sizeof(float)));
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
  return samples;
}

TEST(SdlCaptureTest, TheCapturedSamplesComeInOrderThenSilence) {
  const std::vector<float> sent = UseCaptureFile(12000);  // a quarter of a second
  auto capture = SdlCapture::Open(std::nullopt);
  ASSERT_EQ(capture->SampleRate(), SdlCapture::kRate);
  std::vector<float> received(sent.size() + 960);
  for (std::size_t at = 0; at < received.size(); at += 480)
    ASSERT_EQ(capture->ReadBlock(std::span<float>(received).subspan(at, 480)), 480u);
  EXPECT_EQ(capture->Dropped(), 0u);
  for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(received[i], sent[i]) << "sample " << i;
  // Past the file's end the disk driver captures silence.
  for (std::size_t i = sent.size(); i < received.size(); ++i) ASSERT_EQ(received[i], 0.0f) << "sample " << i;
}

TEST(SdlCaptureTest, ClosingTheWindowEndsABlockedRead) {
  UseCaptureFile(480);
  auto capture = SdlCapture::Open(std::nullopt);
  auto reading = std::async(std::launch::async, [&] {
    std::vector<float> tenSeconds(10 * SdlCapture::kRate);  // read in parts: longer than the ring
    capture->ReadBlock(tenSeconds);
  });
  capture->RequestClose();
  EXPECT_THROW(reading.get(), ProgramClosed);
  std::vector<float> block(480);
  EXPECT_THROW(capture->ReadBlock(block), ProgramClosed);
}

// Unplugged while listening: what was captured is still read, then the input
// ends (a blocked read included) and the host says so after the program.
TEST(SdlCaptureTest, ARemovedDeviceEndsTheInputAfterWhatItCaptured) {
  UseCaptureFile(48000);
  SdlCaptureHook hook(SdlCaptureRequest{SdlCaptureRequest::Kind::Open, std::nullopt});
  ASSERT_NE(hook.Input(), nullptr);
  auto& capture = static_cast<SdlCapture&>(*hook.Input());
  std::vector<float> block(480);
  ASSERT_EQ(capture.ReadBlock(block), 480u);
  test::RecordingConsole console;
  EXPECT_EQ(hook.AfterProgram(console), std::nullopt);

  hook.OnDeviceRemoved(capture.Device() + 1);  // another device: nothing changes
  EXPECT_FALSE(capture.Removed());
  EXPECT_EQ(capture.FaultToShow(), "");
  auto reading = std::async(std::launch::async, [&] {
    std::vector<float> tenSeconds(10 * SdlCapture::kRate);
    return capture.ReadBlock(tenSeconds);
  });
  hook.OnDeviceRemoved(capture.Device());
  EXPECT_LT(reading.get(), 10 * SdlCapture::kRate);  // what was captured before, at most a second
  EXPECT_EQ(capture.ReadBlock(block), 0u);
  EXPECT_EQ(capture.ReadBlock(block), 0u);
  // For the listener's own screen, before the program ends.
  EXPECT_EQ(capture.FaultToShow(), "The sound capture device went away while listening.");

  ASSERT_EQ(hook.AfterProgram(console), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0], "harmonimeter: the sound capture device went away while listening");
}

TEST(SdlCaptureTest, ADeviceThatIsNotThereIsRefused) {
  UseCaptureFile(480);
  EXPECT_THROW(SdlCapture::Open(std::string("no such capture device")), OutsideError);
  ::setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/capture.raw", 1);
  EXPECT_THROW(SdlCapture::Open(std::nullopt), OutsideError);
}

}  // namespace
}  // namespace hm
