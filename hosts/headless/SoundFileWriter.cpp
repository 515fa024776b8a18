// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/SoundFileWriter.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace hm {
namespace {

// Samples gathered before they are handed on: 32 KiB a write, where the time
// base delivers a tick's worth (about 41 samples at 48 kHz) at a time.
constexpr std::size_t kBatchSamples = 16384;

void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, static_cast<std::uint16_t>(value));
  Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}
void Put64(std::uint8_t* at, std::uint64_t value) {
  Put32(at, static_cast<std::uint32_t>(value));
  Put32(at + 4, static_cast<std::uint32_t>(value >> 32));
}
void Tag(std::uint8_t* at, const char* text) {
  for (std::size_t i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(text[i]);
}

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr std::uint32_t kDs64Size = 28;  // RIFF, data and sample counts (8 bytes each), an empty table
constexpr std::size_t kFileHeaderBytes = 12 + (8 + kDs64Size) + (8 + 16) + 8;
constexpr std::size_t kStreamHeaderBytes = 12 + (8 + 16) + 8;

// The 16-byte format chunk of 16-bit mono PCM (format 1, which every reader takes).
void PutFormat(std::uint8_t* at, std::uint32_t sampleRate) {
  Tag(at, "fmt ");
  Put32(at + 4, 16);
  Put16(at + 8, 1);                // PCM
  Put16(at + 10, 1);               // mono
  Put32(at + 12, sampleRate);
  Put32(at + 16, sampleRate * 2);  // bytes a second
  Put16(at + 20, 2);               // bytes a frame
  Put16(at + 22, 16);              // bits a sample
}

}  // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, std::uint32_t sampleRate)
    : output_(path), sampleRate_(sampleRate) {
  pending_.reserve(kBatchSamples);
  // A header that cannot be written is a write failure like any other, told
  // when the file is finished.
  seekable_ = output_.GetKind() == OutputFile::Kind::Replacing;
  if (seekable_) WriteFileHeader(0);
  else WriteStreamHeader();
}

SoundFileWriter::~SoundFileWriter() { Finish(); }

void SoundFileWriter::WriteFileHeader(std::uint64_t dataBytes) {
  std::array<std::uint8_t, kFileHeaderBytes> h{};
  const std::uint64_t riffBytes = kFileHeaderBytes - 8 + dataBytes;
  const bool rf64 = riffBytes > std::numeric_limits<std::uint32_t>::max();
  Tag(&h[0], rf64 ? "RF64" : "RIFF");
  Put32(&h[4], rf64 ? kUnknownSize : static_cast<std::uint32_t>(riffBytes));
  Tag(&h[8], "WAVE");
  // The room for a ds64 chunk is a JUNK chunk (which readers skip) while the
  // file stays under 4 GiB, and becomes the ds64 chunk when it does not.
  Tag(&h[12], rf64 ? "ds64" : "JUNK");
  Put32(&h[16], kDs64Size);
  if (rf64) {
    Put64(&h[20], riffBytes);
    Put64(&h[28], dataBytes);
    Put64(&h[36], dataBytes / 2);  // samples
  }
  PutFormat(&h[48], sampleRate_);
  Tag(&h[72], "data");
  Put32(&h[76], rf64 ? kUnknownSize : static_cast<std::uint32_t>(dataBytes));
  output_.Write(h.data(), h.size());
}

void SoundFileWriter::WriteStreamHeader() {
  std::array<std::uint8_t, kStreamHeaderBytes> h{};
  Tag(&h[0], "RIFF");
  Put32(&h[4], kUnknownSize);
  Tag(&h[8], "WAVE");
  PutFormat(&h[12], sampleRate_);
  Tag(&h[36], "data");
  Put32(&h[40], kUnknownSize);
  output_.Write(h.data(), h.size());
}

void SoundFileWriter::Write(const std::int16_t* samples, std::size_t count) {
  samples_ += count;
  if (pending_.empty() && count >= kBatchSamples) {
    WriteOut(samples, count);  // already a large write
    return;
  }
  while (count > 0) {
    const std::size_t n = std::min(count, kBatchSamples - pending_.size());
    pending_.insert(pending_.end(), samples, samples + n);
    samples += n;
    count -= n;
    if (pending_.size() == kBatchSamples) WritePending();
  }
}

void SoundFileWriter::WritePending() {
  WriteOut(pending_.data(), pending_.size());
  pending_.clear();
}

void SoundFileWriter::WriteOut(const std::int16_t* samples, std::size_t count) {
  if (count == 0 || output_.Failed()) return;
  std::array<std::uint8_t, 2 * kBatchSamples> bytes;
  while (count > 0) {
    const std::size_t n = std::min(count, kBatchSamples);
    for (std::size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (!output_.Write(bytes.data(), 2 * n)) return;
    samples += n;
    count -= n;
  }
}

void SoundFileWriter::SkipSilenceForTest(std::uint64_t count) {
  WritePending();
  if (!seekable_ || output_.Failed()) return;
  if (output_.Seek(static_cast<off_t>(2 * count), SEEK_CUR) >= 0) samples_ += count;
}

bool SoundFileWriter::Finish() {
  if (finished_) return result_;
  finished_ = true;
  WritePending();
  if (seekable_ && !output_.Failed() && output_.Seek(0, SEEK_SET) == 0) WriteFileHeader(2 * samples_);
  result_ = output_.Commit();
  return result_;
}

}  // namespace hm
