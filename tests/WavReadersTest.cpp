// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV files the program writes are read by other programs as they are:
// Python's own wave module and sox take the empty, short and long files, and
// sox takes a file past 4 GiB as RF64 with its true length. The 4 GiB file is
// mostly a hole in the file system, so it costs no disk and little time.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/SoundFileWriter.hpp"
#include "tests/BinaryRun.hpp"
#include "tests/WavLayout.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

// The standard output of a shell command, and its status.
std::string Output(const std::string& command, int& status) {
  std::string text;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int raw = ::pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return text;
}

// "channels rate width frames" as Python's wave module reads the file.
std::string PythonWave(const fs::path& file, int& status) {
  return Output("python3 -c 'import sys, wave\nw = wave.open(sys.argv[1])\n"
                "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())' '" +
                    file.string() + "'",
                status);
}

// sox --i's report on the file, or on what a shell command puts out.
std::string SoxReport(const std::string& source, int& status) { return Output(source + " | sox --i -", status); }
std::string SoxReport(const fs::path& file, int& status) { return Output("sox --i '" + file.string() + "'", status); }

class WavReaders : public binary_test::BinaryTest {
 protected:
  // Writes count samples of a rising ramp, with skip silent samples (a hole) in the middle.
  fs::path Write(const std::string& name, std::uint64_t count, std::uint64_t skip = 0) {
    const fs::path path = folder_ / name;
    SoundFileWriter writer(path.string(), 48000);
    std::vector<std::int16_t> samples(count / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i);
    writer.Write(samples.data(), samples.size());
    writer.SkipSilenceForTest(skip);
    samples.resize(count - count / 2);
    writer.Write(samples.data(), samples.size());
    EXPECT_TRUE(writer.Finish()) << writer.Failure();
    return path;
  }
};

TEST_F(WavReaders, PythonsWaveAndSoxReadEveryLength) {
  for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4801}, std::uint64_t{48000 * 30}}) {
    SCOPED_TRACE(count);
    const fs::path file = Write("f.wav", count);
    int status = -1;
    EXPECT_EQ(PythonWave(file, status), "1 48000 2 " + std::to_string(count) + "\n");
    EXPECT_EQ(status, 0);
    const std::string report = SoxReport(file, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("Sample Rate    : 48000\n"), std::string::npos) << report;
    if (count > 0) {
      EXPECT_NE(report.find("= " + std::to_string(count) + " samples"), std::string::npos) << report;
    }
    const std::string bytes = binary_test::ReadFile(file);
    const auto layout = wav_test::ParseWavLayout(bytes);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->rf64);
    EXPECT_EQ(layout->riffSize, bytes.size() - 8) << "the RIFF size counts every byte after it";
    EXPECT_EQ(layout->dataSize, 2 * count);
    EXPECT_EQ(layout->chunks, (std::vector<std::string>{"JUNK", "fmt ", "data"}));
    fs::remove(file);
  }
}

TEST_F(WavReaders, PastFourGibibytesTheFileBecomesRf64InPlace) {
  const std::uint64_t count = (std::uint64_t{1} << 31) + 1000;  // 4 GiB and 2000 bytes of samples
  const fs::path file = Write("long.wav", 2000, count - 2000);
  int status = -1;
  EXPECT_EQ(fs::file_size(file), 80 + 2 * count);
  // sox reads every byte of a file it is given by name, 4 GiB of them here: it
  // is given the header through a pipe, which it reads as it would the file.
  const std::string report = SoxReport("head -c 65536 '" + file.string() + "'", status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("Sample Rate    : 48000\n"), std::string::npos) << report;
  EXPECT_NE(report.find("= " + std::to_string(count) + " samples"), std::string::npos) << report;
  std::string head(80, '\0');
  FILE* in = std::fopen(file.c_str(), "rb");
  ASSERT_TRUE(in);
  ASSERT_EQ(std::fread(head.data(), 1, head.size(), in), head.size());
  std::fclose(in);
  EXPECT_EQ(head.substr(0, 4), "RF64");
  EXPECT_EQ(head.substr(12, 4), "ds64");
}

// The program's own files, from the command line.
TEST_F(WavReaders, PythonsWaveReadsTheProgramsFiles) {
  for (const char* arguments : {"play --wav f.wav 'l8 cdefgab'", "play --wav f.wav p64", "--headless --keys 2,7,3 --wav f.wav"}) {
    SCOPED_TRACE(arguments);
    ASSERT_EQ(Run(arguments).status, 0);
    int status = -1;
    const std::string read = PythonWave(folder_ / "f.wav", status);
    EXPECT_EQ(status, 0) << read;
    EXPECT_EQ(read.rfind("1 48000 2 ", 0), 0u) << read;
  }
}

}  // namespace
}  // namespace hm
