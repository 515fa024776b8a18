// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Running the program binary as a user would, in a folder of the test's own, and
// reading back what it leaves: exit status, standard output and error, PNG
// snapshots and WAV files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hm::binary_test {

struct Result {
  int status = -1;
  std::string out, err;
};

// A PNG snapshot as rows of RGB pixels (empty when unreadable).
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  bool Is(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
  bool White(int x, int y) const { return Is(x, y, 255, 255, 255); }
  // White pixels in the cells of text row `row` (1-25), columns first..last.
  int WhiteInRow(int row, int first, int last) const;
};

std::string ReadFile(const std::filesystem::path& path);
Image ReadPng(const std::filesystem::path& path);
// The samples of a 16-bit mono WAV or RF64 file and its rate (empty when
// unreadable); a stream's samples up to the end of the file.
std::vector<std::int16_t> ReadWav(const std::filesystem::path& path, std::uint32_t& rate);

// A fixture with a fresh folder per test, removed afterwards.
class BinaryTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the binary in the folder; arguments are given to a shell as they stand,
  // environment goes before the binary (shell commands ending in ";" too).
  // Standard output is captured, or goes to standardOutput when given.
  Result Run(const std::string& arguments, const std::string& environment = "", const std::string& standardOutput = "");

  std::filesystem::path folder_;
};

}  // namespace hm::binary_test
