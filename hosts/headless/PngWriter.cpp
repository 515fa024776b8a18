// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/PngWriter.hpp"

#include "common/RunTimeError.hpp"

#include <png.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "hosts/headless/OutputFile.hpp"

namespace hm {

namespace {

constexpr int kColours = 16;
constexpr int kBitsPerPixel = 4;  // a colour number a pixel, two pixels a byte
constexpr std::size_t kRowBytes = kPictureWidth / 2;

// libpng reports errors through a callback that must not return; it jumps back
// to the setjmp in WriteRows with the message kept here.
struct PngErrorState {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  if (state) state->message = message ? message : "unknown libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The bytes go through the OutputFile, which keeps the system's reason when a
// write fails; libpng is then stopped through its error callback.
void OnPngWrite(png_structp png, png_bytep bytes, png_size_t size) {
  if (!static_cast<OutputFile*>(png_get_io_ptr(png))->Write(bytes, size)) png_error(png, "write failed");
}

void OnPngFlush(png_structp) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool WriteRows(OutputFile& file, const png_color* colours, const png_bytep* rows, PngErrorState& state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (!png) {
    state.message = "cannot create the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    state.message = "cannot create the PNG header";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, kPictureWidth, kPictureHeight, kBitsPerPixel, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, kColours);
  // zlib's level 3 takes half the time of its default here, for files a quarter
  // larger (the tuning screen: 3.2 KB instead of 2.5 KB).
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const std::string& path, const Picture& picture, const Palette& palette) {
  // The palette: each colour number's shown colour (two numbers may show the same).
  std::array<png_color, kColours> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb shown = ShownColour(palette.entries[i]);
    colours[i] = png_color{shown.red, shown.green, shown.blue};
  }
  // The colour numbers, the left pixel of each pair in the high half of its byte.
  std::vector<png_byte> image(kRowBytes * kPictureHeight);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<png_byte>((picture.pixels[2 * i] & 15) << 4 | (picture.pixels[2 * i + 1] & 15));
  std::array<png_bytep, kPictureHeight> rows{};
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &image[y * kRowBytes];

  std::string failure;
  try {
    OutputFile file(path);
    PngErrorState state;
    if (!WriteRows(file, colours.data(), rows.data(), state)) file.Fail(state.message);
    if (file.Commit()) return;
    failure = file.Failure();
  } catch (const std::runtime_error& error) {  // the file cannot be created
    failure = error.what();
  }
  throw OutputError(failure);
}

}  // namespace hm
