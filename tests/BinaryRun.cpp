// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/BinaryRun.hpp"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/WavLayout.hpp"

namespace hm::binary_test {

namespace fs = std::filesystem;

// Pixels lie row by row from the top, three bytes each, so in an image 640 wide the pixel (2, 1)
// starts at byte 3 x 642 = 1926. Nothing checks the range: x and y must lie inside the image, and
// an empty Image has no valid pixel.
bool Image::Is(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
  const std::size_t at = 3 * static_cast<std::size_t>(y * width + x);
  return rgb[at] == red && rgb[at + 1] == green && rgb[at + 2] == blue;
}

int Image::WhiteInRow(int row, int first, int last) const {
  int count = 0;
  // Rows and columns count from 1 and a cell is 8 x 14 pixels: row 25 covers y 336 to 349, column
  // 80 covers x 632 to 639.
  for (int y = (row - 1) * 14; y < row * 14; ++y)
    for (int x = (first - 1) * 8; x < last * 8; ++x) count += White(x, y);
  return count;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Image ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The format must be set before the size is taken: PNG_IMAGE_SIZE depends on it, and libpng
  // converts whatever the file holds to it.
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  // The buffer already has its size here, so a failure returns a fresh Image rather than result.
  // The row stride of 0 packs the rows without padding, as Is expects.
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return Image{};
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  return result;
}

std::vector<std::int16_t> ReadWav(const fs::path& path, std::uint32_t& rate) {
  const std::string bytes = ReadFile(path);
  const auto layout = wav_test::ParseWavLayout(bytes);
  // On this path rate keeps the caller's value.
  if (!layout || !layout->pcm || layout->channels != 1 || layout->bitsPerSample != 16) return {};
  rate = layout->sampleRate;
  // A header may claim more data than the file holds, so the size is cut to the bytes present; an
  // odd last byte is dropped below (5 bytes give 2 samples).
  const std::size_t size = std::min<std::uint64_t>(layout->dataSize, bytes.size() - layout->dataOffset);
  std::vector<std::int16_t> samples(size / 2);
  std::memcpy(samples.data(), bytes.data() + layout->dataOffset, samples.size() * 2);
  return samples;
}

void BinaryTest::SetUp() {
  // The process id keeps test processes that run at the same time out of each other's folders.
  folder_ = fs::path(testing::TempDir()) /
            ("hm-binary-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(getpid()));
  // Clears what an earlier process with the same id may have left.
  fs::remove_all(folder_);
  fs::create_directories(folder_);
}

void BinaryTest::TearDown() { fs::remove_all(folder_); }

Result BinaryTest::Run(const std::string& arguments, const std::string& environment,
                       const std::string& standardOutput) {
  const fs::path out = folder_ / "stdout", err = folder_ / "stderr";
  // The user's own configuration stays out of the run (the environment given may
  // still point the program at a configuration of the test's).
  const std::string isolated = "XDG_CONFIG_HOME='" + (folder_ / "no-config").string() + "' XDG_CONFIG_DIRS='" +
                               (folder_ / "no-config-dirs").string() + "' ";
  const std::string outTo = standardOutput.empty() ? out.string() : standardOutput;
  // The given environment follows the isolating assignments, so its own value for the same
  // variable wins. Input from /dev/null keeps a program that reads it from waiting on a terminal.
  const std::string command = "cd '" + folder_.string() + "' && " + isolated + environment + " '" HM_BINARY "' " +
                              arguments + " >'" + outTo + "' 2>'" + err.string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  Result result;
  // A wait status, not an exit code: on Linux, raw 0x0300 gives 3. A status of -1 means the shell
  // itself did not exit normally.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

}  // namespace hm::binary_test
