// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/SoundFileWriter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace hm {
namespace {

// Samples gathered before they are handed on: 32 KiB a write, where the time
// base delivers a tick's worth (about 41 samples at 48 kHz) at a time.
constexpr std::size_t kBatchSamples = 16384;

// libsndfile writes through the OutputFile, so that a failure keeps the
// system's own reason and the bytes go to the temporary.
OutputFile& Output(void* user) { return *static_cast<OutputFile*>(user); }

sf_count_t OutputLength(void* user) {
  struct stat status{};
  return ::fstat(Output(user).Descriptor(), &status) == 0 ? status.st_size : 0;
}
sf_count_t OutputSeek(sf_count_t offset, int whence, void* user) { return Output(user).Seek(offset, whence); }
sf_count_t OutputRead(void*, sf_count_t, void*) { return 0; }  // never asked for in write mode
sf_count_t OutputWrite(const void* bytes, sf_count_t count, void* user) {
  return Output(user).Write(bytes, static_cast<std::size_t>(count)) ? count : 0;
}
sf_count_t OutputTell(void* user) { return Output(user).Seek(0, SEEK_CUR); }

SF_VIRTUAL_IO kOutputIo = {OutputLength, OutputSeek, OutputRead, OutputWrite, OutputTell};

void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, static_cast<std::uint16_t>(value));
  Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, std::uint32_t sampleRate) : output_(path) {
  pending_.reserve(kBatchSamples);
  if (output_.GetKind() == OutputFile::Kind::Replacing) OpenSoundFile(sampleRate);
  else WriteStreamHeader(sampleRate);
  if (output_.Failed()) {
    const std::string reason = output_.Reason();
    output_.Discard();
    throw std::runtime_error("cannot create " + path + ": " + reason);
  }
}

SoundFileWriter::~SoundFileWriter() { Finish(); }

void SoundFileWriter::OpenSoundFile(std::uint32_t sampleRate) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(sampleRate);
  info.channels = 1;
  info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  sound_ = sf_open_virtual(&kOutputIo, SFM_WRITE, &info, &output_);
  if (!sound_) {
    output_.Fail(sf_strerror(nullptr));
    return;
  }
  // Decided as the file is closed: under 4 GiB it becomes a plain WAV.
  sf_command(sound_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

void SoundFileWriter::WriteStreamHeader(std::uint32_t sampleRate) {
  constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
  std::array<std::uint8_t, 44> h{};
  auto tag = [&h](std::size_t at, const char* text) {
    for (std::size_t i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(text[i]);
  };
  tag(0, "RIFF");
  Put32(&h[4], kUnknownSize);
  tag(8, "WAVE");
  tag(12, "fmt ");
  Put32(&h[16], 16);              // format chunk size
  Put16(&h[20], 1);               // PCM
  Put16(&h[22], 1);               // mono
  Put32(&h[24], sampleRate);
  Put32(&h[28], sampleRate * 2);  // bytes a second
  Put16(&h[32], 2);               // bytes a frame
  Put16(&h[34], 16);              // bits a sample
  tag(36, "data");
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
  if (sound_) {
    const auto n = static_cast<sf_count_t>(count);
    if (sf_write_short(sound_, samples, n) != n) output_.Fail(sf_strerror(sound_));
    return;
  }
  std::array<std::uint8_t, 2 * kBatchSamples> bytes;
  while (count > 0) {
    const std::size_t n = std::min(count, kBatchSamples);
    for (std::size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (!output_.Write(bytes.data(), 2 * n)) return;
    samples += n;
    count -= n;
  }
}

bool SoundFileWriter::Finish() {
  if (finished_) return result_;
  finished_ = true;
  WritePending();
  if (sound_) {
    // Writes the header with the true sizes (RF64 or WAV) over the first one.
    const int code = sf_close(sound_);
    sound_ = nullptr;
    if (code != SF_ERR_NO_ERROR) output_.Fail(sf_error_number(code));
  }
  result_ = output_.Commit();
  return result_;
}

}  // namespace hm
