// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the program binary as a user would, headless, and checks what it leaves
// behind: exit status, standard output and error, snapshots and sound files.

#include <gtest/gtest.h>

#include "tests/BinaryRun.hpp"

#include <regex>
#include <string>

namespace {

using namespace hm::binary_test;
using EndToEnd = BinaryTest;

// Pairs bad arguments with status 2 and a message that names the culprit. --version and --help
// succeed and write to standard output instead.
TEST_F(EndToEnd, CommandLineStatusesAndMessages) {
  struct Case {
    const char* arguments;
    int status;
    // Selects the stream as well as the text, so a message sent to the wrong one fails the case.
    bool onStdout;       // where `says` is looked for
    const char* says;
  };
  // Some options are refused for the company they keep: --keys needs --headless, while
  // --fullscreen and --scaling cannot go with it. 639x480 misses the smallest window by one pixel.
  // Paths below /proc are used because Linux lets no one create a folder there, not even root.
  const Case cases[] = {
      {"--version", 0, true, "harmonimeter 2.1.0"},
      {"--help", 0, true, "--headless"},
      {"--bogus", 2, false, "--bogus"},
      {"--keys 2", 2, false, "--headless"},
      {"--headless --rate 5", 2, false, "--rate"},
      {"--headless --volume 101", 2, false, "--volume"},
      {"--headless --volume loud", 2, false, "--volume"},
      {"--headless --fullscreen", 2, false, "--fullscreen"},
      {"--scaling blurry", 2, false, "--scaling"},
      {"--headless --scaling fit", 2, false, "--scaling"},
      {"--window-size 639x480", 2, false, "is outside 640x480 to 16384x16384"},
      {"--window-size 800", 2, false, "is not WIDTHxHEIGHT"},
      {"--headless --keys 'enter,bogus'", 2, false, "\"bogus\""},
      {"--headless --keys 'wait=x'", 2, false, "\"wait=x\""},
      {"--headless --contact-file no-such-file --keys 3", 2, false,
       "harmonimeter: no-such-file: No such file or directory\n"},
      {"--headless --contact-file . --keys 3", 2, false, "harmonimeter: .: is a folder, not a file\n"},
      {"--headless --snap-dir /proc/no-folder --keys 3", 2, false, "/proc/no-folder"},
      {"--headless --wav /proc/no-folder/out.wav --keys 3", 2, false, "out.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE((c.onStdout ? result.out : result.err).find(c.says), std::string::npos) << result.out << result.err;
  }
}

TEST_F(EndToEnd, HelpExplainsEveryOption) {
  const Result result = Run("--help");
  // Asks only that each name appears in the text, so the wording around it is free to change.
  for (const char* option : {"--headless", "--keys", "--snap-dir", "--snap-end", "--wav", "--rate", "--volume",
                             "--fullscreen", "--contact-file", "--version", "--help"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(result.out.find(option), std::string::npos);
  }
}

TEST_F(EndToEnd, KeyThreeEndsNormallyWithTheMainMenuAsTheEndPicture) {
  const Result result = Run("--headless --keys 3 --snap-end end.png");
  EXPECT_EQ(result.status, 0);
  // A normal end is silent on both streams, which makes any unexpected message a failure.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const Image end = ReadPng(folder_ / "end.png");
  // ASSERT and not EXPECT, so the test ends here before the text lookup reads an image of the
  // wrong size.
  ASSERT_EQ(end.width, 640);
  ASSERT_EQ(end.height, 350);
  // The 15 characters of the menu line start at column 10 and so end at column 24.
  EXPECT_GT(end.WhiteInRow(7, 10, 24), 0) << "\"1. About HM 2.1\" in white";
}

TEST_F(EndToEnd, AUsedUpScriptEndsTheProgramAsIfClosed) {
  // The 2 opens the tuning screen and the 1 sounds its first string. After that no key is left to
  // end the program.
  const Result result = Run("--headless --keys '2,1' --wav tone.wav");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string wav = ReadFile(folder_ / "tone.wav");
  // A plain WAV header takes 44 bytes, so anything longer holds samples, and the two substr calls
  // below stay in range. The bound at the end, 2 x 48000 x 3 = 288000 bytes, is three seconds at
  // two bytes a sample.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
  // The note's foreground wait, 1965 ticks (3.37 s), passed before the script ran out.
  EXPECT_GT(wav.size(), 44u + 2u * 48000u * 3u);
}

TEST_F(EndToEnd, SnapshotsGoIntoTheSnapshotFolder) {
  const Result result =
      Run("--headless --snap-dir pictures --keys '2,snap=tuning,1,snap=lit,7,snap=menu'");
  EXPECT_EQ(result.status, 0) << result.err;
  const Image tuning = ReadPng(folder_ / "pictures" / "tuning.png");
  const Image lit = ReadPng(folder_ / "pictures" / "lit.png");
  const Image menu = ReadPng(folder_ / "pictures" / "menu.png");
  ASSERT_EQ(tuning.width, 640);
  ASSERT_EQ(lit.width, 640);
  ASSERT_EQ(menu.width, 640);
  // x 110 is the column of string 1, and y 200 keeps clear of the white line across the neck at
  // row 202.
  EXPECT_TRUE(tuning.Is(110, 200, 255, 255, 85)) << "string 1 at rest, yellow";
  EXPECT_TRUE(lit.Is(110, 200, 255, 85, 255)) << "string 1 lit while its note sounds, light magenta";
  EXPECT_GT(menu.WhiteInRow(7, 10, 24), 0) << "the main menu again";
}

TEST_F(EndToEnd, AnOverflowOnTheAboutScreenIsReportedInWhiteTwoRowsBelowTheInput) {
  // 1E39 is above the largest single-precision value, about 3.4E38, and this is what raises the
  // overflow.
  const Result result = Run("--headless --keys '1,text=1E39,enter' --snap-end end.png");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // regex_match must cover the whole of standard error, including the blank before the new line,
  // so nothing else may be printed. Only the digits are left open.
  EXPECT_TRUE(std::regex_match(result.err, std::regex("Error 6  at pgm-ctr: [0-9]+ \n"))) << result.err;
  const Image end = ReadPng(folder_ / "end.png");
  ASSERT_EQ(end.width, 640);
  // "Error 6  at pgm-ctr: NNNN " starts at column 1 of row 22: the input line is
  // row 20, its own new line goes to row 21, the report's to row 22. (Column 1
  // also holds the main menu's frame, x = 0, and column 38 its right edge.)
  EXPECT_GT(end.WhiteInRow(22, 2, 5), 0) << "\"rror\"";
  EXPECT_EQ(end.WhiteInRow(21, 2, 37), 0);
}

TEST_F(EndToEnd, WithoutADisplayTheWindowHostReportsError5OnTheTerminal) {
  // Removing both display variables and forcing the x11 driver leaves SDL no server to open a
  // window on, even on a desktop. The dummy audio driver keeps a missing sound device from being
  // the cause.
  const Result result = Run("", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::regex_match(result.out, std::regex("\nError 5  at pgm-ctr: [0-9]+ \n"))) << result.out;
  EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
  // Drops the first and last character of standard output, both new lines, and looks for the
  // report line between them.
  EXPECT_NE(result.err.find(result.out.substr(1, result.out.size() - 2)), std::string::npos)
      << "the report is also on stderr";
}

}  // namespace
