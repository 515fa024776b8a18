/*
 * Writes 16-bit mono samples to a WAV file as they arrive, without knowing the length beforehand.
 * The constructor puts down a header with sizes of zero, Write appends the samples after it and
 * counts them, and Finish seeks back to overwrite the header with the real sizes. Once the file is
 * open, a stdio error only sets a flag that stays set, and Finish returns false for it.
 */
#include "hosts/WavWriter.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace hm {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;

// Low byte first whatever the machine's byte order: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, static_cast<std::uint16_t>(value));
  Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

WavWriter::WavWriter(const std::string& path, std::uint32_t sampleRate)
    : file_(std::fopen(path.c_str(), "wb")), sampleRate_(sampleRate) {
  if (!file_) throw std::runtime_error("cannot write the sound file " + path);
  WriteHeader(0);
}

WavWriter::~WavWriter() { Finish(); }

void WavWriter::WriteHeader(std::uint32_t dataBytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  auto tag = [&h](std::size_t at, const char* text) { std::copy(text, text + 4, h.begin() + static_cast<long>(at)); };
  tag(0, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, so 48000 data bytes give 48036. Testing before
  // adding keeps the sum from wrapping.
  Put32(&h[4], dataBytes > UINT32_MAX - 36 ? UINT32_MAX : dataBytes + 36);
  tag(8, "WAVE");
  tag(12, "fmt ");
  Put32(&h[16], 16);              // format chunk size
  Put16(&h[20], 1);               // PCM
  Put16(&h[22], 1);               // mono
  Put32(&h[24], sampleRate_);
  Put32(&h[28], sampleRate_ * 2); // bytes a second
  Put16(&h[32], 2);               // bytes a frame
  Put16(&h[34], 16);              // bits a sample
  tag(36, "data");
  Put32(&h[40], dataBytes);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
}

void WavWriter::Write(const std::int16_t* samples, std::size_t count) {
  if (!file_) return;
  std::array<std::uint8_t, 2048> bytes;
  while (count > 0) {
    const std::size_t n = std::min(count, bytes.size() / 2);
    for (std::size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 2, n, file_) != n) failed_ = true;
    samples += n;
    count -= n;
    samples_ += n;
  }
}

bool WavWriter::Finish() {
  if (!file_) return !failed_;
  // Two bytes a sample, capped at 4294967294, the largest even 32-bit number, so the stated size
  // is still whole samples.
  const std::uint64_t dataBytes = std::min<std::uint64_t>(samples_ * 2, UINT32_MAX - 1);
  if (std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  else WriteHeader(static_cast<std::uint32_t>(dataBytes));
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace hm
