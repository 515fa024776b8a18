// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The layout of a WAV or RF64 file as a reader walks it, chunk by chunk: the
// format, where the samples start and the sizes the header declares. Used to
// check that what the program writes is a valid file with honest sizes,
// whichever header libsndfile chose (plain RIFF, RIFF with a JUNK chunk kept for
// RF64, or RF64) and for the header of a stream of unknown length.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hm::wav_test {

inline constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

struct WavLayout {
  bool rf64 = false;
  bool pcm = false;  // format 1, or the extensible format with the PCM sub-format
  std::uint16_t channels = 0, bitsPerSample = 0, blockAlign = 0;
  std::uint32_t sampleRate = 0, byteRate = 0;
  std::uint64_t riffSize = 0;    // as declared: the bytes after the first 8 (kUnknownSize for a stream)
  std::uint64_t dataOffset = 0;  // of the first sample
  std::uint64_t dataSize = 0;    // as declared (kUnknownSize for a stream)
  std::vector<std::string> chunks;  // the chunk names in order
};

// The layout of the file's bytes; none when they are not a WAV or RF64 file
// with a format chunk before its data chunk.
std::optional<WavLayout> ParseWavLayout(const std::string& bytes);

}  // namespace hm::wav_test
