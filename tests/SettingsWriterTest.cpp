// SPDX-License-Identifier: GPL-2.0-or-later
// Choices changed while the program runs, kept in the settings file: only the
// changed keys' lines, comments kept, a link written through, the file whole
// or not at all, and the next start reading them back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/SettingsWriter.hpp"
#include "tests/BinaryRun.hpp"

namespace hm {
namespace {

using binary_test::BinaryTest;
using binary_test::ReadFile;

// Checks SettingsWriter by writing single settings and comparing the whole file afterwards, byte
// for byte. Write gives back an empty text when the setting was stored, otherwise a message that
// says why not. Where it matters how a file is read back, the program itself is run on it. The
// fixture adds a sorted list of a folder's names, which shows whether anything was left beside the
// settings file.
class SettingsWriting : public BinaryTest {
 protected:
  // The names in the folder, for checking that no temporary is left.
  std::vector<std::string> Names(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SettingsWriting, OnlyTheChangedLinesAreRewrittenAndTheNextStartHasThem) {
  const auto path = folder_ / "mine.conf";
  std::ofstream(path) << "# tuned for the band\nvolume = 40   # loud\ntuning = standard  # today\n\n# the end\n";
  SettingsWriter writer(path.string(), false);
  EXPECT_EQ(writer.Write("tuning", "Drop-D"), "");
  // Setting a4 also sets pitch to equal. Values are stored in their normal form, here 441.5 and,
  // above, drop-d; keys the file lacks are added at its end in the order written.
  EXPECT_EQ(writer.Write("a4", "441.50"), "");
  EXPECT_EQ(writer.Write("mode", "chromatic"), "");
  EXPECT_EQ(ReadFile(path),
            "# tuned for the band\nvolume = 40   # loud\ntuning = drop-d  # today\n\n# the end\n"
            "a4 = 441.5\npitch = equal\nmode = chromatic\n");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"mine.conf"})) << "no temporary left";
  // A separate process reads the file, so the values must hold for the program's own reader as
  // well.
  const auto tones = Run("tones --settings mine.conf");
  ASSERT_EQ(tones.status, 0) << tones.err;
  EXPECT_NE(tones.out.find("pitch equal, A4 441.500 Hz, tuning drop-d"), std::string::npos) << tones.out;
}

TEST_F(SettingsWriting, TheUsersFileIsMadeWithItsFolderAndALinkIsWrittenThrough) {
  const auto folder = folder_ / "config" / "harmonimeter";
  // The true goes with a file that does not exist yet, in a folder that has to be made first.
  SettingsWriter made((folder / "harmonimeter.conf").string(), true);
  EXPECT_EQ(made.Write("hold", "yes"), "");
  EXPECT_EQ(ReadFile(folder / "harmonimeter.conf"), "hold = true\n");

  std::ofstream(folder_ / "real.conf") << "pitch = original  # the program's own\n";
  std::filesystem::create_symlink("real.conf", folder_ / "link.conf");
  SettingsWriter linked((folder_ / "link.conf").string(), false);
  // The a4 written here turns the existing pitch line from original to equal in place, keeping its
  // comment, and adds only its own line.
  EXPECT_EQ(linked.Write("a4", "415"), "");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.conf")) << "the link stays";
  EXPECT_EQ(ReadFile(folder_ / "real.conf"), "pitch = equal  # the program's own\na4 = 415\n");
}

TEST_F(SettingsWriting, ABadValueOrAnUnreadableFileWritesNothing) {
  const auto path = folder_ / "kept.conf";
  const std::string before = "tuning = open-g\n";
  std::ofstream(path) << before;
  SettingsWriter writer(path.string(), false);
  struct Case {
    const char* key;
    const char* value;
    const char* fault;
  };
  const Case cases[] = {
      {"a4", "nan", "saved settings: a4: \"nan\" is not a decimal number of Hz"},
      {"tuning", "E2 A2 H3 G3", "saved settings: tuning: \"E2 A2 H3 G3\" is not a tuning: the note \"H3\""},
      {"colour", "red", "saved settings: unknown setting \"colour\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // rfind from position 0 matches only at the start, so the message may go on after the fault
    // listed.
    EXPECT_EQ(writer.Write(c.key, c.value).rfind(c.fault, 0), 0u) << writer.Write(c.key, c.value);
    EXPECT_EQ(ReadFile(path), before);
  }
  // A file too large to be a settings file is refused, not replaced.
  const std::string large(70 * 1024, '#');
  std::ofstream(path) << large;
  // The same writer now meets the new contents, so it looks at the file during Write and not only
  // when it is made.
  const std::string refused = writer.Write("hold", "true");
  EXPECT_NE(refused.find("is larger than"), std::string::npos) << refused;
  EXPECT_EQ(ReadFile(path), large);
  // A folder where the file should be.
  std::filesystem::create_directory(folder_ / "folder.conf");
  EXPECT_NE(SettingsWriter((folder_ / "folder.conf").string(), false).Write("hold", "true"), "");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "folder.conf"));
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"folder.conf", "kept.conf"})) << "no temporary left";
}

TEST_F(SettingsWriting, ALinkToNothingIsPassedOverAtTheDefaultPlaceAndRefusedWhenNamed) {
  const auto folder = folder_ / "config" / "harmonimeter";
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink("gone.conf", folder / "harmonimeter.conf");
  // Points the default settings folder into the test's own, so that the link made above is the one
  // found.
  const std::string environment = "XDG_CONFIG_HOME='" + (folder_ / "config").string() + "'";
  const auto passed = Run("tones", environment);
  EXPECT_EQ(passed.status, 0);
  EXPECT_EQ(passed.err, "harmonimeter: " + (folder / "harmonimeter.conf").string() +
                           ": a symbolic link to nothing; not read\n");
  EXPECT_EQ(std::count(passed.err.begin(), passed.err.end(), '\n'), 1);
  const auto named = Run("tones --settings config/harmonimeter/harmonimeter.conf");
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err, "harmonimeter: config/harmonimeter/harmonimeter.conf: is a symbolic link to nothing\n");
  // The contact file the same way.
  std::filesystem::create_symlink("gone.txt", folder / "contact.txt");
  // Without --no-settings the settings link, still there, would add its own message to the one
  // expected.
  const auto contact = Run("--headless --keys 3 --no-settings", environment);
  EXPECT_EQ(contact.status, 0);
  EXPECT_EQ(contact.err, "harmonimeter: " + (folder / "contact.txt").string() + ": a symbolic link to nothing; not read\n");
  const auto namedContact = Run("--headless --keys 3 --contact-file config/harmonimeter/contact.txt");
  EXPECT_EQ(namedContact.status, 2);
  EXPECT_EQ(namedContact.err, "harmonimeter: config/harmonimeter/contact.txt: is a symbolic link to nothing\n");
}

}  // namespace
}  // namespace hm
