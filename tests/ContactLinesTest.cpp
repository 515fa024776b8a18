// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ContactLines.hpp"

namespace hm {
namespace {

// Checks how a four-line contact text is parsed and which source it is loaded from. The parser
// tests hand strings straight to ParseContactFile and touch no disk, while the load tests go
// through real files in a temporary folder that the fixture makes the user's configuration folder.
// Refusals arrive as OutsideFileError, and the tests read its message, which begins with the
// file's name, since that text is what tells the user what to mend.
TEST(ContactLines, DefaultsFitTheBox) {
  // The size is counted in bytes and the limit is inclusive. EXPECT lets the loop go on, so one
  // run reports each line that is too long.
  for (const std::string& line : DefaultContactLines()) EXPECT_LE(line.size(), kContactLineWidth) << line;
}

TEST(ContactLines, AcceptedFiles) {
  struct Case {
    const char* name;
    std::string text;
    ContactLines expected;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xBFA"
  // would be one escape, not a byte and an A. The first two cases together show that a final line
  // feed ends the fourth line and does not begin an empty fifth.
  const Case cases[] = {
      {"plain", "A\nB\nC\nD\n", {"A", "B", "C", "D"}},
      {"no final line feed", "A\nB\nC\nD", {"A", "B", "C", "D"}},
      {"CR LF endings", "A\r\nB\r\nC\r\nD\r\n", {"A", "B", "C", "D"}},
      {"byte-order mark", "\xEF\xBB\xBF" "A\r\nB\r\nC\r\nD\r\n", {"A", "B", "C", "D"}},
      {"empty texts", "\n\n\n\n", {"", "", "", ""}},
      {"24 characters", "123456789012345678901234\nB\nC\nD\n", {"123456789012345678901234", "B", "C", "D"}},
      // UTF-8 characters become the display's bytes: e acute 0x82, u umlaut 0x81, pound 0x9C.
      {"accented", "Jos\xC3\xA9\nM\xC3\xBCnster\n\xC2\xA3" "5\nD\n", {"Jos\x82", "M\x81nster", "\x9C" "5", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseContactFile(c.text, "contact.txt"), c.expected);
  }
}

TEST(ContactLines, RefusedFilesNameFileLineAndFault) {
  struct Case {
    const char* name;
    std::string text;
    std::string messageStart;
  };
  const Case cases[] = {
      {"three lines", "A\nB\nC\n", "f.txt: has 3 lines"},
      {"five lines", "A\nB\nC\nD\nE\n", "f.txt: has 5 lines"},
      {"25 characters", "A\n1234567890123456789012345\nC\nD\n", "f.txt:2: longer than 24"},
      {"tab", "A\nB\nC\tx\nD\n", "f.txt:3: character 2 (U+9)"},
      {"bell byte", "A\nB\nC\n\x07\n", "f.txt:4: character 1 (U+7)"},
      {"no glyph", "\xE2\x82\xAC\nB\nC\nD\n", "f.txt:1: character 1 (U+20AC)"},
      {"glyph the text output acts on", "\xE2\x99\xAA\nB\nC\nD\n", "f.txt:1: character 1 (U+266A)"},
      {"bad UTF-8", "A\n\xC3\nC\nD\n", "f.txt:2: not valid UTF-8"},
      {"overlong UTF-8", "A\n\xC0\xAF\nC\nD\n", "f.txt:2: not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseContactFile(c.text, "f.txt");
      // Reached only when nothing was thrown; without it an accepted file would pass the test.
      ADD_FAILURE() << "accepted";
    } catch (const OutsideFileError& error) {
      // rfind with position 0 can match only at the very start, so the wording after the expected
      // part is free to change.
      EXPECT_EQ(std::string(error.what()).rfind(c.messageStart, 0), 0u) << error.what();
    }
  }
}

class ContactLinesLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run side by side out of each other's folders.
    // Tests within one process reuse the name, which works because TearDown removes the folder.
    folder_ = std::filesystem::temp_directory_path() / ("hm-contact-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "harmonimeter");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer from getenv. An empty
    // optional records that the variable was not set, which differs from set but empty.
    if (old) oldConfig_ = old;
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream is closed at the end of the statement, so the text is written out before
  // a load reads it.
  void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

  std::filesystem::path folder_;
  std::optional<std::string> oldConfig_;
};

TEST_F(ContactLinesLoad, DefaultsWithoutAnyFile) { EXPECT_EQ(LoadContactLines(std::nullopt), DefaultContactLines()); }

TEST_F(ContactLinesLoad, UserFileThenCommandLineFile) {
  Write(folder_ / "harmonimeter" / "contact.txt", "U1\nU2\nU3\nU4\n");
  EXPECT_EQ(LoadContactLines(std::nullopt), (ContactLines{"U1", "U2", "U3", "U4"}));
  // The user's file is still in place here, so the result shows that a given file takes
  // precedence.
  Write(folder_ / "given.txt", "G1\nG2\nG3\nG4\n");
  EXPECT_EQ(LoadContactLines((folder_ / "given.txt").string()), (ContactLines{"G1", "G2", "G3", "G4"}));
}

TEST_F(ContactLinesLoad, MissingGivenFileIsRefusedWithTheSystemsReason) {
  const std::string absent = (folder_ / "absent.txt").string();
  try {
    LoadContactLines(absent);
    ADD_FAILURE() << "accepted";
  } catch (const OutsideFileError& error) {
    EXPECT_EQ(error.what(), absent + ": No such file or directory");
  }
}

TEST_F(ContactLinesLoad, BadUserFileIsRefusedNotIgnored) {
  // One line instead of four: falling back to the defaults would hide the user's mistake.
  Write(folder_ / "harmonimeter" / "contact.txt", "only one line\n");
  EXPECT_THROW(LoadContactLines(std::nullopt), OutsideFileError);
}

// The user's file and the given file are read alike: what is not a small regular
// file is refused at once by what it is, and never read.
TEST_F(ContactLinesLoad, WhatIsNotAFileIsRefusedByWhatItIs) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string fault;
  };
  // A loader that read first would never finish /dev/zero and would block on a FIFO without a
  // writer. The big file is only extended to 1 << 30 = 1073741824 bytes, not filled.
  const Case cases[] = {
      {"link to /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "is a device, not a file"},
      {"FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO (named pipe), not a file"},
      {"folder", [](const auto& p) { std::filesystem::create_directory(p); }, "is a folder, not a file"},
      {"sparse 1 GB file",
       [](const auto& p) {
         // Creates the empty file, since resize_file needs one that exists.
         std::ofstream{p};
         std::filesystem::resize_file(p, std::uintmax_t{1} << 30);
       },
       "is larger than the 65536 bytes a text file here may have (1073741824 bytes)"},
  };
  const std::filesystem::path userFile = folder_ / "harmonimeter" / "contact.txt";
  const std::filesystem::path givenFile = folder_ / "given";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With false the loader gets no path and must find the user's file itself; with true it is
    // handed the path.
    for (const auto& [path, given] : {std::pair{userFile, false}, std::pair{givenFile, true}}) {
      c.make(path);
      try {
        LoadContactLines(given ? std::optional(path.string()) : std::nullopt);
        ADD_FAILURE() << path << " accepted";
      } catch (const OutsideFileError& error) {
        EXPECT_EQ(error.what(), path.string() + ": " + c.fault);
      }
      // Frees the path for the next case, which makes something else there. For the link this
      // removes the link, not the device.
      std::filesystem::remove_all(path);
    }
  }
}

}  // namespace
}  // namespace hm
