// SPDX-License-Identifier: GPL-2.0-or-later
// Snapshots: the tuning screen written as a PNG against its floor, writing the
// same 4-bit pixels (640 x 350 / 2 bytes) raw with fwrite, timed apart in one
// loop. The picture is the program's own: one headless run snaps it.

#include <benchmark/benchmark.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/RunTimeError.hpp"
#include "hosts/headless/PngWriter.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Snapshot {
  std::unique_ptr<hm::Picture> picture = std::make_unique<hm::Picture>();
  hm::Palette palette;
  bool ok = false;
};

// The 6-bit colour value a shown colour comes from (each primary 0, 85, 170 or 255).
std::uint8_t ColourValue(const png_color& c) {
  auto bits = [](int level, int twoThirdsBit, int oneThirdBit) {
    return ((level >= 170) << twoThirdsBit) | ((level == 85 || level == 255) << oneThirdBit);
  };
  return static_cast<std::uint8_t>(bits(c.blue, 0, 3) | bits(c.green, 1, 4) | bits(c.red, 2, 5));
}

// The picture and palette of a 4-bit palette PNG written by WritePng.
bool ReadSnapshot(const fs::path& path, Snapshot& snapshot) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);  // one colour number a byte
  png_colorp colours = nullptr;
  int count = 0;
  const bool fits = png_get_image_width(png, info) == hm::kPictureWidth && png_get_image_height(png, info) == hm::kPictureHeight &&
                    (png_get_PLTE(png, info, &colours, &count) & PNG_INFO_PLTE) && count == 16;
  if (fits) {
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < hm::kPictureHeight; ++y)
      for (int x = 0; x < hm::kPictureWidth; ++x) snapshot.picture->pixels[static_cast<std::size_t>(y * hm::kPictureWidth + x)] = rows[y][x];
    for (int i = 0; i < count; ++i) snapshot.palette.entries[static_cast<std::size_t>(i)] = ColourValue(colours[i]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return fits;
}

// The tuning screen, snapped by the binary once per benchmark run.
const Snapshot& TuningScreen() {
  static const Snapshot snapshot = [] {
    Snapshot s;
    const fs::path folder = fs::temp_directory_path() / ("hm-bench-snapshot-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::string> arguments = {HM_BINARY, "--headless", "--snap-dir", folder.string(), "--keys", "2,snap=tuning,7,3"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, HM_BINARY, nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0)
      s.ok = ReadSnapshot(folder / "tuning.png", s);
    fs::remove_all(folder);
    return s;
  }();
  return snapshot;
}

// Both in one loop, timed apart; the counters are each one's time per snapshot
// and how many times longer the PNG takes than the raw bytes.
void BM_TuningScreenPngOverRawWrite(benchmark::State& state) {
  const Snapshot& snapshot = TuningScreen();
  if (!snapshot.ok) {
    state.SkipWithError("the tuning screen could not be snapped");
    return;
  }
  const fs::path png = fs::temp_directory_path() / ("hm-bench-snapshot-" + std::to_string(::getpid()) + ".png");
  const fs::path raw = fs::temp_directory_path() / ("hm-bench-snapshot-" + std::to_string(::getpid()) + ".raw");
  std::vector<std::uint8_t> packed(hm::kPictureSize / 2);
  for (std::size_t i = 0; i < packed.size(); ++i)
    packed[i] = static_cast<std::uint8_t>(snapshot.picture->pixels[2 * i] << 4 | snapshot.picture->pixels[2 * i + 1]);
  using Clock = std::chrono::steady_clock;
  Clock::duration pngTime{}, rawTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    try {
      hm::WritePng(png.string(), *snapshot.picture, snapshot.palette);
    } catch (const hm::OutputError& failure) {
      state.SkipWithError(failure.what());
    }
    const auto middle = Clock::now();
    std::FILE* file = std::fopen(raw.c_str(), "wb");
    if (!file || std::fwrite(packed.data(), 1, packed.size(), file) != packed.size()) state.SkipWithError("raw write failed");
    if (file) std::fclose(file);
    const auto end = Clock::now();
    pngTime += middle - start;
    rawTime += end - middle;
  }
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["pngMs"] = ms(pngTime);
  state.counters["rawMs"] = ms(rawTime);
  state.counters["pngOverRaw"] = rawTime.count() > 0 ? static_cast<double>(pngTime.count()) / static_cast<double>(rawTime.count()) : 0.0;
  state.counters["pngBytes"] = static_cast<double>(fs::file_size(png));
  state.counters["rawBytes"] = static_cast<double>(packed.size());
  fs::remove(png);
  fs::remove(raw);
}
BENCHMARK(BM_TuningScreenPngOverRawWrite)->Unit(benchmark::kMillisecond);

}  // namespace
