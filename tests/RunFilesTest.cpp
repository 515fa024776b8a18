// SPDX-License-Identifier: GPL-2.0-or-later
// Before a run starts, the program refuses a command line on which one file
// would be lost to another: two options naming the same file, or two outputs
// into the one standard output. Nothing is written then, and the file read
// stays as it was.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/BinaryRun.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;
using binary_test::ReadFile;

class RunFiles : public binary_test::BinaryTest {};

TEST_F(RunFiles, TwoOptionsNamingOneFileAreRefusedBeforeTheRun) {
  ASSERT_EQ(Run("play --wav rec.wav 'l4 a'").status, 0);
  const std::string recording = ReadFile(folder_ / "rec.wav");
  fs::create_hard_link(folder_ / "rec.wav", folder_ / "link.wav");
  fs::create_directory(folder_ / "sub");
  fs::create_symlink("sub", folder_ / "here");
  std::FILE* settings = std::fopen((folder_ / "s.conf").c_str(), "w");
  ASSERT_TRUE(settings);
  std::fclose(settings);
  struct Case {
    const char* arguments;
    std::string says;  // after "harmonimeter: "
  };
  const Case cases[] = {
      {"listen --headless --input-wav rec.wav --wav rec.wav", "--wav rec.wav and --input-wav rec.wav are the same file"},
      {"listen --headless --input-wav rec.wav --wav link.wav", "--wav link.wav and --input-wav rec.wav are the same file"},
      {"--headless --keys 3 --wav out.png --snap-end out.png", "--wav out.png and --snap-end out.png are the same file"},
      {"--headless --keys 3 --wav sub/new.wav --snap-end here/new.wav",
       "--wav sub/new.wav and --snap-end here/new.wav are the same file"},
      {"--headless --keys 2,snap=a,3 --snap-end ./a.png", "--snap-end ./a.png and snap=a in --keys ./a.png are the same file"},
      {"--headless --snap-dir sub --keys 2,snap=a,3 --wav here/a.png",
       "--wav here/a.png and snap=a in --keys sub/a.png are the same file"},
      {"--headless --keys 3 --settings s.conf --wav s.conf", "--wav s.conf and --settings s.conf are the same file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const binary_test::Result result = Run(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "harmonimeter: " + c.says + "\n");
    EXPECT_EQ(ReadFile(folder_ / "rec.wav"), recording);
    EXPECT_FALSE(fs::exists(folder_ / "out.png"));
    EXPECT_FALSE(fs::exists(folder_ / "a.png"));
    EXPECT_FALSE(fs::exists(folder_ / "sub" / "new.wav"));
    EXPECT_EQ(fs::file_size(folder_ / "s.conf"), 0u);
  }
}

TEST_F(RunFiles, TheSameSnapshotTwiceAndDevicesTwiceAreFine) {
  for (const char* arguments : {"--headless --keys 2,snap=a,7,snap=a,3", "--headless --keys 3 --wav /dev/null --snap-end /dev/null"}) {
    SCOPED_TRACE(arguments);
    const binary_test::Result result = Run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_TRUE(fs::exists(folder_ / "a.png"));
}

TEST_F(RunFiles, TwoOutputsOnStandardOutputAreRefusedBeforeTheRun) {
  ASSERT_EQ(Run("play --wav rec.wav 'l4 a'").status, 0);
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--headless --keys 3 --wav - --snap-end -", "--wav - and --snap-end - would both write to standard output"},
      {"play --entries --wav - c", "play: --entries and --wav - would both write to standard output"},
      {"listen --headless --input-wav rec.wav --print --wav -",
       "listen: --print and --wav - would both write to standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const binary_test::Result result = Run(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, std::string("harmonimeter: ") + c.says + "\n");
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace hm
