#include "hosts/headless/PngWriter.hpp"

#include <png.h>

#include <array>
#include <stdexcept>

#include "hosts/headless/OutputFile.hpp"

namespace hm {

namespace {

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
bool WriteRows(OutputFile& file, const png_bytep* rows, PngErrorState& state) {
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
  png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Picture& picture, const Palette& palette, std::string& error) {
  // The shown colour of each colour number, then the image row by row.
  std::array<Rgb, 16> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = ShownColour(palette.entries[i]);
  std::string image(static_cast<std::size_t>(kPictureSize) * 3, '\0');
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const Rgb& colour = shown[picture.pixels[i] & 15];
    image[3 * i] = static_cast<char>(colour.red);
    image[3 * i + 1] = static_cast<char>(colour.green);
    image[3 * i + 2] = static_cast<char>(colour.blue);
  }
  std::array<png_bytep, kPictureHeight> rows{};
  for (int y = 0; y < kPictureHeight; ++y)
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(&image[static_cast<std::size_t>(y) * kPictureWidth * 3]);

  try {
    OutputFile file(path);
    PngErrorState state;
    if (!WriteRows(file, rows.data(), state)) file.Fail(state.message);
    if (!file.Commit()) {
      error = file.Failure();
      return false;
    }
    return true;
  } catch (const std::runtime_error& failure) {  // the file cannot be created
    error = failure.what();
    return false;
  }
}

}  // namespace hm
