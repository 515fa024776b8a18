// SPDX-License-Identifier: GPL-2.0-or-later
// Output files: nothing is under the name until the file is complete; what
// fails or is abandoned leaves nothing behind (and an older file untouched).

#include "hosts/headless/OutputFile.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace hm {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("hm-output-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the folder, sorted, "|"-joined.
  std::string Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : "|") + name;
    return joined;
  }

  fs::path folder_;
};

TEST_F(OutputFileTest, TheNameAppearsOnlyWhenComplete) {
  const fs::path path = folder_ / "out.bin";
  OutputFile file(path.string());
  EXPECT_EQ(file.GetKind(), OutputFile::Kind::Replacing);
  ASSERT_TRUE(file.Write("abc", 3));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Names(), ".out.bin." + std::to_string(::getpid()) + "-0.part") << "the temporary sits beside it";
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(file.Commit()) << "the same answer again";
  EXPECT_EQ(Names(), "out.bin");
  EXPECT_EQ(Read(path), "abc");
}

TEST_F(OutputFileTest, AnAbandonedFileLeavesTheOldOneAsItWas) {
  const fs::path path = folder_ / "out.bin";
  std::ofstream(path) << "old";
  {
    OutputFile discarded(path.string());
    discarded.Write("new", 3);
    discarded.Discard();
  }
  {
    OutputFile destroyed(path.string());
    destroyed.Write("new", 3);
  }
  {
    OutputFile failed(path.string());
    failed.Write("new", 3);
    failed.Fail("the encoder gave up");
    EXPECT_FALSE(failed.Write("more", 4));
    EXPECT_FALSE(failed.Commit());
    EXPECT_EQ(failed.Failure(), "cannot write " + path.string() + ": the encoder gave up");
  }
  EXPECT_EQ(Names(), "out.bin");
  EXPECT_EQ(Read(path), "old");
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionsAndItsLinks) {
  const fs::path real = folder_ / "real.bin", link = folder_ / "link.bin";
  std::ofstream(real) << "old";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.bin", link);
  OutputFile file(link.string());
  file.Write("new", 3);
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OutputFileTest, WhatCannotBeCreatedOrWrittenGivesTheSystemsReason) {
  struct Case {
    const char* name;
    std::string path;
    std::string createFailure;  // empty when it opens; then the write fails
    std::string writeFailure;
  };
  const Case cases[] = {
      {"no such folder", (folder_ / "none" / "x").string(),
       "cannot create " + (folder_ / "none" / "x").string() + ": No such file or directory", ""},
      {"a folder", folder_.string(), "cannot create " + folder_.string() + ": Is a directory", ""},
      {"a full device", "/dev/full", "", "cannot write /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.createFailure.empty()) {
      try {
        OutputFile file(c.path);
        ADD_FAILURE() << "created";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), c.createFailure);
      }
      continue;
    }
    OutputFile file(c.path);
    EXPECT_EQ(file.GetKind(), OutputFile::Kind::InPlace);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Failure(), c.writeFailure);
  }
  EXPECT_EQ(Names(), "");
}

TEST_F(OutputFileTest, AFifoIsWrittenInPlace) {
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that opening it to write does not wait
  ASSERT_GE(reader, 0);
  {
    OutputFile file(fifo.string());
    EXPECT_EQ(file.GetKind(), OutputFile::Kind::InPlace);
    ASSERT_TRUE(file.Write("sound", 5));
    ASSERT_TRUE(file.Commit());
  }
  char bytes[8] = {};
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 5);
  EXPECT_STREQ(bytes, "sound");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace hm
