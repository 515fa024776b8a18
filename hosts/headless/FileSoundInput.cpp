// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/FileSoundInput.hpp"

#include <utility>

#include "common/SampleRates.hpp"

namespace hm {

// Plays a sound file into the program in virtual time. ReadBlock takes samples from the reader,
// then passes the capture time of the block's last one to passUntil_, so the clock has caught up
// before the caller gets the data. read_ carries the position from block to block.
FileSoundInput::FileSoundInput(const std::string& path, std::uint32_t outputRate, PassUntil passUntil)
    : reader_(path), outputRate_(outputRate), passUntil_(std::move(passUntil)) {
  const std::uint32_t rate = reader_.SampleRate();
  if (rate < kLowestSampleRate || rate > kHighestSampleRate)
    throw OutsideFileError(path, std::nullopt,
                           "has " + std::to_string(rate) + " samples a second; listening needs " +
                               std::to_string(kLowestSampleRate) + " to " + std::to_string(kHighestSampleRate));
}

std::uint64_t FileSoundInput::CaptureTime(std::uint64_t n) const {
  const std::uint64_t rate = reader_.SampleRate();
  // Rounded up: 44100 Hz in and 48000 out put sample 1 at (48000 + 44099) / 44100 = 2, not 1.
  return (n * outputRate_ + rate - 1) / rate;
}

std::size_t FileSoundInput::ReadBlock(std::span<float> samples) {
  if (ended_ || samples.empty()) return 0;
  std::size_t count = 0;
  try {
    count = reader_.Read(samples);
  } catch (const OutsideFileError& error) {
    failure_ = error.what();
    count = 0;
  }
  // A short or failed read is final.
  if (count < samples.size()) ended_ = true;
  if (count == 0) return 0;
  read_ += count;
  passUntil_(CaptureTime(read_ - 1));
  return count;
}

}  // namespace hm
