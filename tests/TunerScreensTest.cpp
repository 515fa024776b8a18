// The tuner's screens as the program snaps them, compared pixel for pixel with
// their independent drawing in ExpectedScreens.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ExpectedScreens.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadRgb(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (image.width != kPictureWidth || image.height != kPictureHeight ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return {};
  return rgb;
}

// Lists (up to a few) pixels where the snapshot differs from the expected picture
// shown through the default palette.
std::string Differences(const std::vector<std::uint8_t>& rgb, const Picture& expected) {
  constexpr std::uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  std::string listed;
  int count = 0;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const Rgb want = ShownColour(kDefaultPalette[expected.At(x, y)]);
      const std::size_t at = 3 * static_cast<std::size_t>(y * kPictureWidth + x);
      if (rgb[at] == want.red && rgb[at + 1] == want.green && rgb[at + 2] == want.blue) continue;
      if (++count <= 8) listed += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return count == 0 ? "" : std::to_string(count) + " pixels differ:" + listed;
}

class TunerScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("hm-screens-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  int Run(const std::string& options) {
    const std::string command = std::string("'") + HM_BINARY + "' --headless --snap-dir '" + folder_.string() + "' " +
                                options + " >/dev/null 2>&1 </dev/null";
    return std::system(command.c_str());
  }
  std::string Compare(const std::string& snap, const Picture& expected) {
    const auto rgb = ReadRgb(folder_ / (snap + ".png"));
    if (rgb.empty()) return snap + ".png missing or not 640x350";
    return Differences(rgb, expected);
  }

  fs::path folder_;
};

TEST_F(TunerScreens, MainMenu) {
  ASSERT_EQ(Run("--keys snap=menu"), 0);
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
}

TEST_F(TunerScreens, KeysThatChooseNothingLeaveTheMenu) {
  ASSERT_EQ(Run("--keys 'a,0,9,enter,esc,left,space,snap=menu'"), 0);
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
}

TEST_F(TunerScreens, TuningScreenAndTheLitString) {
  ASSERT_EQ(Run("--keys '2,snap=tuning,1,wait=1000,snap=lit,wait=3000,snap=after'"), 0);
  EXPECT_EQ(Compare("tuning", expected::TuningScreen()), "");
  EXPECT_EQ(Compare("lit", expected::TuningScreenLit()), "");
  // Yellow again when the note is over, over its peg's pixel too.
  Picture after = expected::TuningScreen();
  after.pixels[19 * kPictureWidth + 110] = 14;
  EXPECT_EQ(Compare("after", after), "");
}

TEST_F(TunerScreens, KeySevenReturnsToTheMenuAndTheFigureIsDrawnAnew) {
  ASSERT_EQ(Run("--keys '2,7,snap=menu,2,snap=tuning'"), 0);
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
  EXPECT_EQ(Compare("tuning", expected::TuningScreen()), "");
}

TEST_F(TunerScreens, AboutScreenWithAContactFile) {
  const fs::path contact = folder_ / "contact.txt";
  std::ofstream(contact) << "A. N. Example\n12 Sample Street\nTownsville, ST\n00000\n";
  ASSERT_EQ(Run("--contact-file '" + contact.string() + "' --keys '1,snap=about,enter,snap=menu'"), 0);
  EXPECT_EQ(Compare("about", expected::AboutScreen({"A. N. Example", "12 Sample Street", "Townsville, ST", "00000"})),
            "");
  EXPECT_EQ(Compare("menu", expected::MainMenu()), "");
}

}  // namespace
}  // namespace hm
