// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a sound file to listen to: the reader gives a rate, a channel
// count and float mono samples, never more than asked for, or an
// OutsideFileError; never anything in between.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hosts/headless/SoundFileReader.hpp"

namespace {

// Enough to run every decoder through several blocks, little enough that a
// header promising hours of sound does not turn into a timeout.
constexpr std::size_t kMostSamples = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    hm::SoundFileReader reader({data, size}, "fuzz");
    if (reader.SampleRate() == 0 || reader.Channels() < 1) std::abort();
    std::array<float, 1000> block;
    std::size_t total = 0;
    while (total < kMostSamples) {
      const std::size_t n = reader.Read(block);
      if (n > block.size()) std::abort();
      if (n == 0) break;
      total += n;
    }
  } catch (const hm::OutsideFileError&) {
  }
  return 0;
}
