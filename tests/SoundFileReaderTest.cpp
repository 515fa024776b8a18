// SPDX-License-Identifier: GPL-2.0-or-later
// Sound files to listen to, made by sox: every format and layout comes out as
// float mono at its own rate, the same whatever the block size; what is not a
// sound file is refused with the file's name and the fault.

#include "hosts/headless/SoundFileReader.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace hm {
namespace {

namespace fs = std::filesystem;

class SoundFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v sox >/dev/null") != 0) GTEST_SKIP() << "sox is not installed (tools/deps.sh)";
    folder_ = fs::path(::testing::TempDir()) /
              ("hm-reader-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs sox with these arguments, the file name last; the file's path.
  fs::path Sox(const std::string& name, const std::string& input, const std::string& effects) {
    const fs::path path = folder_ / name;
    const std::string command = "sox -q " + input + " '" + path.string() + "' " + effects;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }

  static std::vector<float> ReadAll(SoundFileReader& reader, std::size_t block) {
    std::vector<float> samples, buffer(block);
    while (const std::size_t n = reader.Read(buffer)) samples.insert(samples.end(), buffer.begin(), buffer.begin() + n);
    return samples;
  }

  fs::path folder_;
};

TEST_F(SoundFileReaderTest, EveryFormatGivesFloatMonoAtItsRate) {
  struct Case {
    const char* file;
    const char* input;    // sox's input and output options
    const char* effects;
    std::uint32_t rate;
    int channels;
    double peak;  // of the mono samples
    double tolerance;
  };
  // Half-scale sines; "remix 1 1v-1" makes the second channel the first one
  // inverted, so that their average is silence.
  const Case cases[] = {
      {"pcm16-mono.wav", "-n -r 8000 -c 1 -b 16", "synth 0.5 sine 440 vol 0.5", 8000, 1, 0.5, 0.001},
      {"float-stereo.wav", "-n -r 44100 -c 2 -e floating-point -b 32", "synth 0.5 sine 440 vol 0.5 remix 1 1v-1",
       44100, 2, 0.0, 1e-7},
      {"pcm24-stereo.wav", "-n -r 96000 -c 2 -b 24", "synth 0.5 sine 440 vol 0.5", 96000, 2, 0.5, 0.001},
      {"mono.flac", "-n -r 48000 -c 1 -b 16", "synth 0.5 sine 1000 vol 0.5", 48000, 1, 0.5, 0.001},
      {"stereo.ogg", "-n -r 22050 -c 2", "synth 0.5 sine 440 vol 0.5", 22050, 2, 0.5, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = Sox(c.file, c.input, c.effects);
    SoundFileReader reader(path.string());
    EXPECT_EQ(reader.SampleRate(), c.rate);
    EXPECT_EQ(reader.Channels(), c.channels);
    const std::vector<float> samples = ReadAll(reader, 4096);
    EXPECT_EQ(samples.size(), reader.Frames());
    EXPECT_NEAR(static_cast<double>(samples.size()), c.rate * 0.5, 1.0);
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, c.peak, c.tolerance);
    // The same samples in blocks of any size, the first one short.
    SoundFileReader again(path.string());
    EXPECT_EQ(ReadAll(again, 777), samples);
  }
}

TEST_F(SoundFileReaderTest, AFileInMemoryReadsAsOnDisk) {
  const fs::path path = Sox("memory.wav", "-n -r 16000 -c 2 -b 16", "synth 0.1 sine 300 vol 0.3");
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  SoundFileReader fromMemory(bytes, "memory.wav");
  SoundFileReader fromDisk(path.string());
  EXPECT_EQ(fromMemory.SampleRate(), 16000u);
  EXPECT_EQ(ReadAll(fromMemory, 1000), ReadAll(fromDisk, 1000));
}

TEST_F(SoundFileReaderTest, WhatIsNotASoundFileIsRefusedWithItsName) {
  const fs::path wav = Sox("cut.wav", "-n -r 8000 -c 1 -b 16", "synth 0.1 sine 440");
  fs::resize_file(wav, 20);  // inside the header
  std::ofstream(folder_ / "text.wav") << "four lines\nof contact\ntext\nhere\n";
  struct Case {
    const char* name;
    fs::path path;
    std::string faultStart;
  };
  const Case cases[] = {
      {"missing", folder_ / "none.wav", "No such file or directory"},
      {"folder", folder_, "is a folder, not a file"},
      {"text", folder_ / "text.wav", "cannot be read as sound: "},
      {"cut in its header", wav, "cannot be read as sound: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SoundFileReader reader(c.path.string());
      ADD_FAILURE() << "accepted";
    } catch (const OutsideFileError& error) {
      EXPECT_EQ(error.Path(), c.path.string());
      EXPECT_EQ(error.Fault().rfind(c.faultStart, 0), 0u) << error.what();
      if (c.faultStart.back() == ' ') {
        EXPECT_GT(error.Fault().size(), c.faultStart.size()) << "the library's reason";
      }
    }
  }
  EXPECT_THROW(SoundFileReader(std::span<const std::uint8_t>{}, "empty"), OutsideFileError);
}

}  // namespace
}  // namespace hm
