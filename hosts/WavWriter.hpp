#pragma once
// A 16-bit PCM mono WAV file written as the samples come. The header's sizes
// are filled in by Finish (or the destructor); a file cut short before that
// still opens as audio in most tools, with sizes of 0.

#include <cstdint>
#include <cstdio>
#include <string>

namespace hm {

class WavWriter {
 public:
  // Creates (or truncates) path; throws std::runtime_error when it cannot.
  WavWriter(const std::string& path, std::uint32_t sampleRate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends count samples. Beyond 4 GiB of data the sizes saturate.
  void Write(const std::int16_t* samples, std::size_t count);
  // Writes the sizes into the header and closes the file; later calls do
  // nothing. False when a write failed at any point.
  bool Finish();

 private:
  void WriteHeader(std::uint32_t dataBytes);

  std::FILE* file_;
  std::uint32_t sampleRate_;
  std::uint64_t samples_ = 0;
  bool failed_ = false;
};

}  // namespace hm
