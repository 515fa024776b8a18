// SPDX-License-Identifier: GPL-2.0-or-later
// Outside files: what is not a regular file, or is too large, is refused before
// anything is read, each with its own message; a good text file is read whole.

#include "common/OutsideFile.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace hm {
namespace {

namespace fs = std::filesystem;

// Puts things of many kinds at a path, such as folders, devices, sockets and oversized or
// unreadable files, and checks that the reader refuses them with the right message and takes good
// text whole. The fixture owns a folder for each test and at most one socket descriptor, both
// released in TearDown. The last two tests need no files: they check how a fault's message is put
// together and how text is split into lines. The refusals arrive as OutsideFileError, whose path,
// fault and optional line number are compared one by one.
class OutsideFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("hm-outside-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    fs::remove_all(folder_);
  }
  fs::path Write(const char* name, const std::string& text) {
    // The stream lives for this statement alone, so the text is flushed and the file closed before
    // the path is handed to the caller.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  // A listening socket at path, kept open for the test.
  void MakeSocket(const fs::path& path) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array, and a long temporary folder can exceed it. Strictly less
    // leaves the byte for the terminator that strcpy adds.
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    // It is bind that creates the entry in the file system, so the path exists from here on.
    ASSERT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
  }

  fs::path folder_;
  // -1 means no socket was made, which TearDown checks before it closes the descriptor.
  int socket_ = -1;
};

TEST_F(OutsideFileTest, WhatIsNotASmallRegularFileIsRefusedBeforeReading) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // creates the thing at the path
    std::string fault;                           // the message after "PATH: "
    bool needsNonRoot = false;                   // root reads files whatever their mode
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "No such file or directory"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a file"},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO (named pipe), not a file"},
      {"link to the zero device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device, not a file"},
      {"link to a folder", [this](const fs::path& p) { fs::create_directory_symlink(folder_, p); },
       "is a folder, not a file"},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, "No such file or directory"},
      {"socket", [this](const fs::path& p) { MakeSocket(p); }, "is a socket, not a file"},
      {"sparse 1 GB file",
       [](const fs::path& p) {
         // The braces matter: with parentheses this statement would declare a variable named p
         // instead of opening the file at p.
         std::ofstream{p};
         // 1 << 30 is 1073741824, the size the message must quote. The file takes next to no disk
         // space, yet reports its full length.
         fs::resize_file(p, std::uintmax_t{1} << 30);  // no blocks written: a hole
       },
       "is larger than the 65536 bytes a text file here may have (1073741824 bytes)"},
      {"one byte over the limit", [](const fs::path& p) { std::ofstream(p) << std::string(kOutsideTextLimit + 1, 'x'); },
       "is larger than the 65536 bytes a text file here may have (65537 bytes)"},
      {"no permission",
       [](const fs::path& p) {
         // The text goes in first, since an ordinary user could no longer open the file for
         // writing once the permissions are gone.
         std::ofstream(p) << "secret\n";
         fs::permissions(p, fs::perms::none);
       },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    // The case's name doubles as the file name; the names differ, so the cases can share one
    // folder.
    const fs::path path = folder_ / c.name;
    c.make(path);
    try {
      // The FIFO has no writer, and a plain blocking open for reading would wait for one, so that
      // case would hang here rather than fail.
      ReadOutsideText(path.string());
      ADD_FAILURE() << "accepted";
    } catch (const OutsideFileError& error) {
      EXPECT_EQ(error.what(), path.string() + ": " + c.fault);
      EXPECT_EQ(error.Path(), path.string());
      EXPECT_EQ(error.Fault(), c.fault);
      // The fault concerns the file as a whole, so no line number is set.
      EXPECT_FALSE(error.Line());
    }
  }
}

TEST_F(OutsideFileTest, OnlyAMissingFileIsAbsent) {
  EXPECT_FALSE(OutsideFile::OpenIfPresent((folder_ / "missing").string()));
  // Something is there but is not a file, so this must be an error and not the empty result a
  // missing file gives.
  EXPECT_THROW(OutsideFile::OpenIfPresent(folder_.string()), OutsideFileError);
  const auto present = OutsideFile::OpenIfPresent(Write("here", "abc").string());
  ASSERT_TRUE(present);
  EXPECT_EQ(present->Size(), 3u);
}

TEST_F(OutsideFileTest, TextIsReadWholeUpToTheLimit) {
  // Exactly 65536 bytes, the largest size accepted; the table above refuses 65537.
  const std::string full(kOutsideTextLimit, 'y');
  EXPECT_EQ(ReadOutsideText(Write("full", full).string()), full);
  EXPECT_EQ(ReadOutsideText(Write("empty", "").string()), "");
  // Followed links lead to the file.
  fs::create_symlink(folder_ / "full", folder_ / "link");
  EXPECT_EQ(ReadOutsideText((folder_ / "link").string()).size(), kOutsideTextLimit);
}

TEST_F(OutsideFileTest, AFileWithoutAKnownSizeIsStillLimited) {
  // /proc files report a size of 0; what they hold is read up to the limit only.
  OutsideFile file("/proc/self/status");
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_NE(file.ReadAll().find("Pid:"), std::string::npos);
  // A fresh object, because the first one has already been read to its end.
  OutsideFile again("/proc/self/status");
  try {
    again.ReadAll(8);
    ADD_FAILURE() << "accepted";
  } catch (const OutsideFileError& error) {
    // No size in brackets here, unlike the message for a regular file: the reported size is 0, and
    // reading stops before the real one is known.
    EXPECT_EQ(error.Fault(), "is larger than the 8 bytes a text file here may have");
  }
}

TEST(OutsideFileError, LineIsPartOfTheMessage) {
  EXPECT_STREQ(OutsideFileError("a.txt", 3, "too long").what(), "a.txt:3: too long");
  EXPECT_STREQ(OutsideFileError("a.txt", std::nullopt, "empty").what(), "a.txt: empty");
}

TEST(SplitOutsideLines, ByteOrderMarkAndLineEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // A final LF ends its line and opens no further one, so "a\nb\n" is two lines and "\n\r\n\n"
  // three empty ones. The mark's bytes stand in a literal of their own because a hex escape takes
  // in every hex digit that follows, and the a or b after it would be read as part of the escape.
  const Case cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"mixed, last line open", "a\r\nb\nc", {"a", "b", "c"}},
      {"byte-order mark", "\xEF\xBB\xBF" "a\r\nb\r\n", {"a", "b"}},
      {"a mark later is text", "a\n\xEF\xBB\xBF" "b\n", {"a", "\xEF\xBB\xBF" "b"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"nothing", "", {}},
      {"only the mark", "\xEF\xBB\xBF", {}},
      {"a lone CR stays", "a\rb\n", {"a\rb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitOutsideLines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace hm
