// SPDX-License-Identifier: GPL-2.0-or-later
// Output files: nothing is under the name until the file is complete; what
// fails or is abandoned leaves nothing behind (and an older file untouched).

#include "hosts/headless/OutputFile.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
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

// Drives OutputFile against a real folder and compares what the folder holds before, during and
// after a write. The fixture gives each test its own folder, named after the test and the process
// id, and deletes it in TearDown. A test opens an OutputFile, writes, then commits, discards,
// fails or simply destroys it; Names() shows which entries exist, temporaries included, and Read()
// shows the content under a name. Devices and FIFOs are expected to be written in place instead,
// and to stay what they are.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("hm-output-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    // A leftover from an earlier process with the same id would show up in Names(); removing a
    // folder that does not exist is no error.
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
    // The iterator's order is unspecified, so the names are sorted to be comparable. The order is
    // by byte, which puts names that start with a dot before those that start with a letter.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : "|") + name;
    return joined;
  }

  fs::path folder_;
};

TEST_F(OutputFileTest, TheNameAppearsOnlyWhenComplete) {
  const fs::path path = folder_ / "out.bin";
  struct Case {
    OutputFile::Temporary temporary;
    std::string whileWriting;  // the folder's names
  };
  const Case cases[] = {
      {OutputFile::Temporary::Unnamed, ""},
      {OutputFile::Temporary::Named, ".out.bin." + std::to_string(::getpid()) + "-0.part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whileWriting);
    OutputFile file(path.string(), c.temporary);
    EXPECT_EQ(file.GetKind(), OutputFile::Kind::Replacing);
    ASSERT_TRUE(file.Write("abc", 3));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Names(), c.whileWriting) << "no name, or the temporary's beside it";
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(file.Commit()) << "the same answer again";
    EXPECT_EQ(Names(), "out.bin");
    EXPECT_EQ(Read(path), "abc");
    // Both cases use the same path, so the second must start without a file there or its check
    // that nothing exists yet would fail.
    fs::remove(path);
  }
}

// Where the temporary must have a name, it is locked while it is written, and
// a later run removes the temporaries of runs that were killed.
TEST_F(OutputFileTest, ANamedTemporaryIsLockedAndKilledRunsLeftoversAreRemoved) {
  // A process number no process has: above the largest the system gives.
  const std::string gone = ".old.wav.99999999-0.part", held = ".held.wav.99999998-0.part";
  // The unnamed stream is destroyed at the end of the statement, so the text is on disk and the
  // file closed before the next line runs.
  std::ofstream(folder_ / gone) << "left by a killed run";
  std::ofstream(folder_ / held) << "still being written";
  // Ends in .part like the others but carries no process number, so the clean-up has to leave it.
  std::ofstream(folder_ / ".other.part") << "not the program's";
  const int holder = ::open((folder_ / held).c_str(), O_RDONLY);
  // A flock belongs to the open file description, not to the process, so this descriptor can stand
  // for another running program. LOCK_NB fails at once instead of waiting.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  {
    OutputFile file((folder_ / "new.wav").string(), OutputFile::Temporary::Named);
    const std::string mine = ".new.wav." + std::to_string(::getpid()) + "-0.part";
    // Opening the file is enough to clear the folder: the leftover of old.wav is gone before
    // anything is written, although the new file has another name.
    EXPECT_EQ(Names(), ".held.wav.99999998-0.part|" + mine + "|.other.part");
    const int other = ::open((folder_ / mine).c_str(), O_RDONLY);
    // A second open of the same file gets its own description, so the lock OutputFile holds
    // refuses it even within this process.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "locked while written";
    ::close(other);
    ASSERT_TRUE(file.Commit());
  }
  ::close(holder);
  EXPECT_EQ(Names(), ".held.wav.99999998-0.part|.other.part|new.wav");
}

// A replaced file keeps its permission bits but not setuid or setgid; a new
// one gets 0666 less the umask. The temporary's name fits wherever the final
// name does.
TEST_F(OutputFileTest, ModesAndLongNames) {
  const fs::path old = folder_ / "old.bin";
  std::ofstream(old) << "old";
  // The bits are set after the text is written, because on Linux a write by an unprivileged
  // process clears setuid and setgid.
  ASSERT_EQ(::chmod(old.c_str(), 06755), 0);
  // With this mask a new file gets 0666 & ~027 = 0640, the value expected below. The call returns
  // the previous mask, which the last line of the test puts back.
  const mode_t umask = ::umask(027);
  for (const auto temporary : {OutputFile::Temporary::Unnamed, OutputFile::Temporary::Named}) {
    {
      OutputFile file(old.string(), temporary);
      ASSERT_TRUE(file.Commit());
      OutputFile created((folder_ / "new.bin").string(), temporary);
      ASSERT_TRUE(created.Commit());
    }
    struct stat status{};
    ASSERT_EQ(::stat(old.c_str(), &status), 0);
    // The mask 07777 keeps the setuid, setgid and sticky bits in the comparison, so 06755 carried
    // over unchanged would not pass as 0755.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((folder_ / "new.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    fs::remove(folder_ / "new.bin");
    // The named temporary seen above adds two dots, the process id and "-0.part", at least 10
    // bytes. A 200-byte name still fits the usual limit of 255 with that; 250 and 255 do not, so
    // there the temporary needs a shorter name.
    for (const std::size_t length : {200u, 250u, 255u}) {
      const fs::path name = folder_ / std::string(length, 'n');
      for (int twice = 0; twice < 2; ++twice) {  // new, then replaced
        OutputFile file(name.string(), temporary);
        ASSERT_TRUE(file.Write("x", 1));
        EXPECT_TRUE(file.Commit()) << length << ": " << file.Failure();
      }
      EXPECT_TRUE(fs::exists(name));
      fs::remove(name);
    }
  }
  ::umask(umask);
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
    // Neither Commit nor Discard is called: the destructor alone has to drop the new content.
    OutputFile destroyed(path.string());
    destroyed.Write("new", 3);
  }
  {
    OutputFile failed(path.string());
    failed.Write("new", 3);
    failed.Fail("the encoder gave up");
    EXPECT_FALSE(failed.Write("more", 4));
    EXPECT_FALSE(failed.Commit());
    // The refused Write and Commit after Fail must not replace the reason given first.
    EXPECT_EQ(failed.Failure(), "cannot write " + path.string() + ": the encoder gave up");
  }
  EXPECT_EQ(Names(), "out.bin");
  EXPECT_EQ(Read(path), "old");
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionsAndItsLinks) {
  const fs::path real = folder_ / "real.bin", link = folder_ / "link.bin";
  std::ofstream(real) << "old";
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so the check at
  // the end can tell a kept mode from a fresh one.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The target is relative and is resolved from the link's own folder, not from the working
  // directory.
  fs::create_symlink("real.bin", link);
  OutputFile file(link.string());
  file.Write("new", 3);
  ASSERT_TRUE(file.Commit());
  // Putting the new file over the link's name would turn the link into a regular file and leave
  // real.bin with the old text.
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
    // Opening /dev/full works and writing to it fails with ENOSPC, so the error has to come out of
    // Write, and Commit must then refuse too.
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
  // Three bytes more than the text and all zero, so the five bytes read are followed by a
  // terminator for the string comparison.
  char bytes[8] = {};
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 5);
  EXPECT_STREQ(bytes, "sound");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace hm
