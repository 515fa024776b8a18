// Snapshots: the picture written as a 640x350 RGB PNG in the palette's colours.

#include <png.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "hosts/headless/PngWriter.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

struct ReadImage {
  bool ok = false;
  png_uint_32 width = 0, height = 0, format = 0;
  std::vector<std::uint8_t> rgb;
};

ReadImage ReadBack(const fs::path& path) {
  ReadImage result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  result.width = image.width;
  result.height = image.height;
  result.format = image.format;  // as stored in the file
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  result.ok = png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) != 0;
  return result;
}

struct PngWriterTest : ::testing::Test {
  // One folder per test and process: ctest runs the tests side by side.
  fs::path folder = fs::path(::testing::TempDir()) /
                    ("hm-png-writer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
  std::unique_ptr<Picture> picture = std::make_unique<Picture>();
  Palette palette;
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(PngWriterTest, EveryPixelIsItsPaletteEntrysShownColour) {
  // Every colour number somewhere, through a palette that is not the identity.
  for (int i = 0; i < 16; ++i) palette.entries[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 37 + 5) & 63);
  palette.border = 9;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      picture->pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = static_cast<std::uint8_t>((x / 3 + y * 7) % 16);
  const fs::path path = folder / "all.png";
  std::string error;
  ASSERT_TRUE(WritePng(path.string(), *picture, palette, error)) << error;

  const ReadImage image = ReadBack(path);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 350u);
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));  // no alpha, no palette, 8 bits
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const Rgb expected = ShownColour(palette.entries[picture->At(x, y)]);
      const std::size_t at = 3 * static_cast<std::size_t>(y * kPictureWidth + x);
      ASSERT_EQ((Rgb{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]}), expected) << x << "," << y;
    }
}

TEST_F(PngWriterTest, TheBackgroundEntryColoursTheBlankPicture) {
  palette.entries[0] = 1;  // blue
  const fs::path path = folder / "blue.png";
  std::string error;
  ASSERT_TRUE(WritePng(path.string(), *picture, palette, error)) << error;
  const ReadImage image = ReadBack(path);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ((Rgb{image.rgb[0], image.rgb[1], image.rgb[2]}), (Rgb{0, 0, 170}));
  const std::size_t last = image.rgb.size() - 3;
  EXPECT_EQ((Rgb{image.rgb[last], image.rgb[last + 1], image.rgb[last + 2]}), (Rgb{0, 0, 170}));
}

TEST_F(PngWriterTest, AnUnwritablePathFailsWithAMessage) {
  const fs::path path = folder / "no such folder" / "x.png";
  std::string error;
  EXPECT_FALSE(WritePng(path.string(), *picture, palette, error));
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(PngWriterTest, AFailedWriteIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  EXPECT_FALSE(WritePng("/dev/full", *picture, palette, error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

}  // namespace
}  // namespace hm
