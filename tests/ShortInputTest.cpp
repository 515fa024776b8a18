// SPDX-License-Identifier: GPL-2.0-or-later
// A sound file to listen to that ends before its header says is read to its
// end as before (status 0, every reading printed), and standard error says
// once that it ends early, with the header's count and the count present.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/SoundFileWriter.hpp"
#include "tests/BinaryRun.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;
using binary_test::ReadFile;

class ShortInput : public binary_test::BinaryTest {
 protected:
  // The first bytes of a file, as a new file.
  void Cut(const std::string& from, const std::string& to, std::uintmax_t bytes) {
    fs::copy_file(folder_ / from, folder_ / to);
    fs::resize_file(folder_ / to, bytes);
  }
};

TEST_F(ShortInput, AFileThatEndsEarlyIsReadAndToldOf) {
  ASSERT_EQ(Run("play --wav whole.wav 'l2 a'").status, 0);  // 48033 samples
  ASSERT_EQ(Run("play --wav - 'l2 a'").status, 0);
  fs::rename(folder_ / "stdout", folder_ / "stream.wav");
  ASSERT_EQ(std::system(("sox '" + (folder_ / "whole.wav").string() + "' '" + (folder_ / "sox.wav").string() + "'").c_str()), 0);
  Cut("whole.wav", "cut.wav", 80 + 2 * 15000);
  Cut("sox.wav", "cut-sox.wav", 44 + 2 * 15001 + 1);
  Cut("stream.wav", "cut-stream.wav", 44 + 2 * 15000);
  {
    // An RF64 file of 4 GiB of samples, mostly a hole, cut to its first 15000.
    SoundFileWriter writer((folder_ / "cut-rf64.wav").string(), 48000);
    const std::vector<std::int16_t> samples(1000, 0);
    writer.Write(samples.data(), samples.size());
    writer.SkipSilenceForTest((std::uint64_t{1} << 31) - 2000);
    writer.Write(samples.data(), samples.size());
    ASSERT_TRUE(writer.Finish());
  }
  fs::resize_file(folder_ / "cut-rf64.wav", 80 + 2 * 15000);
  struct Case {
    const char* file;
    std::string says;  // all of standard error
  };
  const Case cases[] = {
      {"whole.wav", ""},
      {"cut.wav", "harmonimeter: cut.wav ends early: its header gives 48033 samples, 15000 are present\n"},
      {"cut-sox.wav", "harmonimeter: cut-sox.wav ends early: its header gives 48033 samples, 15001 are present\n"},
      {"cut-rf64.wav", "harmonimeter: cut-rf64.wav ends early: its header gives 2147483648 samples, 15000 are present\n"},
      {"cut-stream.wav", ""},  // a stream's length is unknown: it ends where it ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const binary_test::Result result = Run(std::string("listen --headless --input-wav ") + c.file + " --print");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.says);
    EXPECT_NE(result.out.find("0.300 "), std::string::npos) << "the readings are there";
  }
}

}  // namespace
}  // namespace hm
