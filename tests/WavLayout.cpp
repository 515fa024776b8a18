// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/WavLayout.hpp"

namespace hm::wav_test {
namespace {

// Walks the chunks of a WAV or RF64 file held in memory and collects its format, declared sizes
// and data offset. Little reads the little-endian fields and leaves bounds to its caller, so each
// chunk's length is tested first. The walk ends at the data chunk, and a file without one gives
// none.
std::uint64_t Little(const std::string& b, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= std::uint64_t{static_cast<std::uint8_t>(b[at + i])} << (8 * i);
  return value;
}

// The GUID tail shared by the extensible sub-formats: PCM is 00000001-0000-0010-8000-00aa00389b71.
constexpr char kPcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, char(0x80), 0, 0, char(0xaa), 0, 0x38, char(0x9b), 0x71};

}  // namespace

std::optional<WavLayout> ParseWavLayout(const std::string& b) {
  if (b.size() < 12 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
  WavLayout layout;
  if (b.compare(0, 4, "RF64") == 0) layout.rf64 = true;
  else if (b.compare(0, 4, "RIFF") != 0) return std::nullopt;
  layout.riffSize = Little(b, 4, 4);
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string name = b.substr(at, 4);
    const std::uint64_t size = Little(b, at + 4, 4);
    const std::size_t body = at + 8;
    layout.chunks.push_back(name);
    // RF64 keeps its real 64-bit sizes here, replacing the 32-bit RIFF size read above.
    if (name == "ds64" && size >= 24 && body + 24 <= b.size()) {
      layout.riffSize = Little(b, body, 8);
      layout.dataSize = Little(b, body + 8, 8);
    } else if (name == "fmt " && size >= 16 && body + size <= b.size()) {
      const auto tag = Little(b, body, 2);
      layout.channels = static_cast<std::uint16_t>(Little(b, body + 2, 2));
      layout.sampleRate = static_cast<std::uint32_t>(Little(b, body + 4, 4));
      layout.byteRate = static_cast<std::uint32_t>(Little(b, body + 8, 4));
      layout.blockAlign = static_cast<std::uint16_t>(Little(b, body + 12, 2));
      layout.bitsPerSample = static_cast<std::uint16_t>(Little(b, body + 14, 2));
      // The sub-format GUID takes bytes 24 to 39 of the chunk, hence the size of at least 40.
      layout.pcm = tag == 1 || (tag == 0xFFFE && size >= 40 && b.compare(body + 24, 16, kPcmGuid, 16) == 0);
      haveFormat = true;
    } else if (name == "data") {
      if (!haveFormat) return std::nullopt;
      layout.dataOffset = body;
      // In RF64 the 32-bit field is only a placeholder, so the size from ds64 stays.
      if (!layout.rf64) layout.dataSize = size;
      // The declared size is not compared with the bytes present, so a stream of unknown length
      // passes.
      return layout;
    }
    at = body + static_cast<std::size_t>(size + (size & 1));  // chunks are padded to an even size
  }
  return std::nullopt;
}

}  // namespace hm::wav_test
