#include "hosts/headless/PngWriter.hpp"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool WriteRows(std::FILE* file, const png_bytep* rows, PngErrorState& state) {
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
  png_init_io(png, file);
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

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  PngErrorState state;
  bool written = WriteRows(file, rows.data(), state);
  if (std::fclose(file) != 0 && written) {
    written = false;
    state.message = std::strerror(errno);
  }
  if (!written) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    error = "cannot write " + path + ": " + state.message;
    return false;
  }
  return true;
}

}  // namespace hm
