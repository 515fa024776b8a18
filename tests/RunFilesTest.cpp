// SPDX-License-Identifier: GPL-2.0-or-later
// Before a run starts, the program refuses a command line on which one file
// would be lost to another: two options naming the same file, or two outputs
// into the one standard output. Nothing is written then, and the file read
// stays as it was.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// A file the user may not write is refused before the run with the system's
// reason, as cp and the shell's ">" refuse it, though its folder would let the
// program put a new file in its place; root may replace it.
TEST_F(RunFiles, AFileTheUserMayNotWriteIsRefused) {
  fs::permissions(folder_, fs::perms::all);
  for (const char* name : {"ro.wav", "ro.png"}) {
    std::FILE* file = std::fopen((folder_ / name).c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("kept", file);
    std::fclose(file);
    fs::permissions(folder_ / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::create_directory(folder_ / "ro-folder");
  fs::permissions(folder_ / "ro-folder", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  // As root, the check runs as an unprivileged user: runuser is part of Debian's util-linux.
  std::string asUser;
  if (::geteuid() == 0) {
    if (std::system("runuser -u nobody -- true") != 0) GTEST_SKIP() << "running as root, and runuser -u nobody fails";
    asUser = "runuser -u nobody --";
  }
  const std::string own = "'" + (folder_ / "err").string() + "'";
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"play --wav ro.wav c", "harmonimeter: cannot create ro.wav: Permission denied\n"},
      {"--headless --keys 3 --snap-end ro.png", "harmonimeter: cannot create ro.png: Permission denied\n"},
      {"draw --png ro.png cls", "harmonimeter: cannot create ro.png: Permission denied\n"},
      {"--headless --keys 2,snap=ro,3", "harmonimeter: cannot create ./ro.png: Permission denied\n"},
      {"--headless --snap-dir ro-folder --keys 2,snap=new,3",
       "harmonimeter: cannot create ro-folder/new.png: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The captured output goes to files of the test's own, which nobody may not write.
    const std::string command = "cd '" + folder_.string() + "' && " + asUser + " '" HM_BINARY "' " + c.arguments +
                                " </dev/null >/dev/null 2>" + own;
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(ReadFile(folder_ / "err"), c.says);
    EXPECT_EQ(ReadFile(folder_ / "ro.wav"), "kept");
    EXPECT_EQ(ReadFile(folder_ / "ro.png"), "kept");
  }
  if (::geteuid() == 0) {
    EXPECT_EQ(Run("play --wav ro.wav c").status, 0) << "root may replace it";
    EXPECT_NE(ReadFile(folder_ / "ro.wav"), "kept");
  }
}

// Replaced files lose setuid and setgid; a snapshot whose name fits is written
// whatever the length of the temporary's name would have been.
TEST_F(RunFiles, ReplacedModesAndLongSnapshotNames) {
  ASSERT_EQ(Run("play --wav out.wav c").status, 0);
  fs::permissions(folder_ / "out.wav", fs::perms::set_uid | fs::perms::set_gid | fs::perms::owner_all |
                                          fs::perms::group_read | fs::perms::group_exec);
  ASSERT_EQ(Run("play --wav out.wav c").status, 0);
  EXPECT_EQ(fs::status(folder_ / "out.wav").permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  for (const std::size_t length : {236u, 245u, 251u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 's');
    const binary_test::Result result = Run("--headless --keys 2,snap=" + name + ",3");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(folder_ / (name + ".png")));
  }
}

}  // namespace
}  // namespace hm
