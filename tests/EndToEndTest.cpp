// Runs the program binary as a user would, headless, and checks what it leaves
// behind: exit status, standard output and error, snapshots and sound files.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("hm-e2e-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // arguments are given to a shell as they stand; environment goes before the binary.
  Result Run(const std::string& arguments, const std::string& environment = "") {
    const fs::path out = folder_ / "stdout", err = folder_ / "stderr";
    const std::string command = "cd '" + folder_.string() + "' && " + environment + " '" HM_BINARY "' " + arguments +
                                " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
  }

  fs::path folder_;
};

// A PNG snapshot as rows of RGB pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  bool Is(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    const std::size_t at = 3 * static_cast<std::size_t>(y * width + x);
    return rgb[at] == red && rgb[at + 1] == green && rgb[at + 2] == blue;
  }
  bool White(int x, int y) const { return Is(x, y, 255, 255, 255); }
  // White pixels in the cells of text row `row` (1-25), columns first..last.
  int WhiteInRow(int row, int first, int last) const {
    int count = 0;
    for (int y = (row - 1) * 14; y < row * 14; ++y)
      for (int x = (first - 1) * 8; x < last * 8; ++x) count += White(x, y);
    return count;
  }
};

Image ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return Image{};
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  return result;
}

TEST_F(EndToEnd, CommandLineStatusesAndMessages) {
  struct Case {
    const char* arguments;
    int status;
    bool onStdout;       // where `says` is looked for
    const char* says;
  };
  const Case cases[] = {
      {"--version", 0, true, "harmonimeter 2.1.0"},
      {"--help", 0, true, "--headless"},
      {"--bogus", 2, false, "--bogus"},
      {"--keys 2", 2, false, "--headless"},
      {"--headless --rate 5", 2, false, "--rate"},
      {"--headless --volume 101", 2, false, "--volume"},
      {"--headless --volume loud", 2, false, "--volume"},
      {"--headless --fullscreen", 2, false, "--fullscreen"},
      {"--headless --keys 'enter,bogus'", 2, false, "\"bogus\""},
      {"--headless --keys 'wait=x'", 2, false, "\"wait=x\""},
      {"--headless --contact-file no-such-file --keys 3", 2, false, "no-such-file"},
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
  for (const char* option : {"--headless", "--keys", "--snap-dir", "--snap-end", "--wav", "--rate", "--volume",
                             "--fullscreen", "--contact-file", "--version", "--help"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(result.out.find(option), std::string::npos);
  }
}

TEST_F(EndToEnd, KeyThreeEndsNormallyWithTheMainMenuAsTheEndPicture) {
  const Result result = Run("--headless --keys 3 --snap-end end.png");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const Image end = ReadPng(folder_ / "end.png");
  ASSERT_EQ(end.width, 640);
  ASSERT_EQ(end.height, 350);
  EXPECT_GT(end.WhiteInRow(7, 10, 24), 0) << "\"1. About HM 2.1\" in white";
}

TEST_F(EndToEnd, AUsedUpScriptEndsTheProgramAsIfClosed) {
  const Result result = Run("--headless --keys '2,1' --wav tone.wav");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string wav = ReadFile(folder_ / "tone.wav");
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
  EXPECT_TRUE(tuning.Is(110, 200, 255, 255, 85)) << "string 1 at rest, yellow";
  EXPECT_TRUE(lit.Is(110, 200, 255, 85, 255)) << "string 1 lit while its note sounds, light magenta";
  EXPECT_GT(menu.WhiteInRow(7, 10, 24), 0) << "the main menu again";
}

TEST_F(EndToEnd, AnOverflowOnTheAboutScreenIsReportedInWhiteTwoRowsBelowTheInput) {
  const Result result = Run("--headless --keys '1,text=1E39,enter' --snap-end end.png");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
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
  const Result result = Run("", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::regex_match(result.out, std::regex("\nError 5  at pgm-ctr: [0-9]+ \n"))) << result.out;
  EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(result.out.substr(1, result.out.size() - 2)), std::string::npos)
      << "the report is also on stderr";
}

}  // namespace
