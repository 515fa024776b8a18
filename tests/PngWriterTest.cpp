// SPDX-License-Identifier: GPL-2.0-or-later
// Snapshots: the picture written as a 640x350 4-bit palette PNG in the palette's colours.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/RunTimeError.hpp"
#include "hosts/headless/PngWriter.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Writes pictures with WritePng and checks the files by reading them back with libpng in two ways.
// ReadBack lets libpng expand the image to RGB, which gives the colours a viewer would see, while
// ReadFormat reads the header and palette as stored. The fixture supplies a folder of its own, a
// blank picture and a palette, which a test changes before writing. The failure tests go through
// WriteFailure, which turns the expected OutputError into its message.
struct ReadImage {
  bool ok = false;
  png_uint_32 width = 0, height = 0, format = 0;
  std::vector<std::uint8_t> rgb;
};

ReadImage ReadBack(const fs::path& path) {
  ReadImage result;
  // libpng's simplified interface requires a zeroed structure with the version set before the
  // first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  result.width = image.width;
  result.height = image.height;
  result.format = image.format;  // as stored in the file
  // Must come before the resize, because PNG_IMAGE_SIZE depends on the requested format: 640 x 350
  // x 3 = 672000 bytes here.
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  result.ok = png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) != 0;
  return result;
}

// The file's own header and palette, as stored.
struct StoredFormat {
  bool ok = false;
  int colourType = -1, bitDepth = 0;
  std::vector<Rgb> palette;
};

StoredFormat ReadFormat(const fs::path& path) {
  StoredFormat result;
  // The deleter closes the file on each way out, including the return after a libpng error.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this point, so a failure in the reads below ends
  // here. A fresh StoredFormat is returned, with ok false and nothing half filled in.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return StoredFormat{};
  }
  png_init_io(png, file.get());
  // Reads the chunks ahead of the pixels and no transformation is requested, so the depth and
  // colour type stay as stored.
  png_read_info(png, info);
  result.colourType = png_get_color_type(png, info);
  result.bitDepth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to the png structure and must be copied before it is destroyed.
  if (png_get_PLTE(png, info, &colours, &count) & PNG_INFO_PLTE)
    for (int i = 0; i < count; ++i) result.palette.push_back(Rgb{colours[i].red, colours[i].green, colours[i].blue});
  png_destroy_read_struct(&png, &info, nullptr);
  result.ok = true;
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
    // A process number can come round again, so leftovers of an earlier run are cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The message of a write that must fail; empty when it did not.
  std::string WriteFailure(const std::string& path) {
    try {
      WritePng(path, *picture, palette);
    } catch (const OutputError& error) {
      return error.what();
    }
    // Reached only when the write did not throw. The fatal macros need a void function, so this
    // records the failure and returns an empty message.
    ADD_FAILURE() << "written";
    return {};
  }
};

TEST_F(PngWriterTest, EveryPixelIsItsPaletteEntrysShownColour) {
  // Every colour number somewhere, through a palette that is not the identity.
  for (int i = 0; i < 16; ++i) palette.entries[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 37 + 5) & 63);
  palette.border = 9;
  // Runs of three equal pixels straddle the bytes, which hold two pixels each at 4 bits, so
  // swapped halves would show. Pixel (10, 2) gets (3 + 14) % 16 = 1, whose palette entry is 42.
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      picture->pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = static_cast<std::uint8_t>((x / 3 + y * 7) % 16);
  const fs::path path = folder / "all.png";
  ASSERT_NO_THROW(WritePng(path.string(), *picture, palette));

  const ReadImage image = ReadBack(path);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 350u);
  const StoredFormat stored = ReadFormat(path);
  ASSERT_TRUE(stored.ok);
  EXPECT_EQ(stored.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(stored.bitDepth, 4);
  ASSERT_EQ(stored.palette.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(stored.palette[i], ShownColour(palette.entries[i])) << "entry " << i;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const Rgb expected = ShownColour(palette.entries[picture->At(x, y)]);
      const std::size_t at = 3 * static_cast<std::size_t>(y * kPictureWidth + x);
      // Fatal, so a wrong picture stops at its first bad pixel instead of reporting up to 224000.
      ASSERT_EQ((Rgb{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]}), expected) << x << "," << y;
    }
}

TEST_F(PngWriterTest, TheBackgroundEntryColoursTheBlankPicture) {
  palette.entries[0] = 1;  // blue
  const fs::path path = folder / "blue.png";
  ASSERT_NO_THROW(WritePng(path.string(), *picture, palette));
  const ReadImage image = ReadBack(path);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ((Rgb{image.rgb[0], image.rgb[1], image.rgb[2]}), (Rgb{0, 0, 170}));
  // Offset of the bottom right pixel; together with the first one it checks both ends of the
  // picture.
  const std::size_t last = image.rgb.size() - 3;
  EXPECT_EQ((Rgb{image.rgb[last], image.rgb[last + 1], image.rgb[last + 2]}), (Rgb{0, 0, 170}));
}

TEST_F(PngWriterTest, AnUnwritablePathFailsWithAMessage) {
  const fs::path path = folder / "no such folder" / "x.png";
  const std::string error = WriteFailure(path.string());
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
  // The missing folder must not be created to make the write succeed.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(PngWriterTest, AFailedWriteIsReported) {
  // On Linux this device opens normally but fails writes with a full-disk error, so it tests
  // errors that come after the opening.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string error = WriteFailure("/dev/full");
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

}  // namespace
}  // namespace hm
