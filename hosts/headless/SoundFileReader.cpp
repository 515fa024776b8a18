// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/SoundFileReader.hpp"

#include <algorithm>
#include <cstring>

namespace hm {
namespace {

// Samples fetched from libsndfile per call, whatever the number of channels:
// 64 KiB of floats.
constexpr std::size_t kSamplesPerRead = 16384;

// libsndfile's messages end with a full stop; ours go on after them.
std::string Reason(const char* message) {
  std::string text = message ? message : "unknown error";
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

SoundFileReader::SoundFileReader(const std::string& path) : name_(path), file_(std::in_place, path) {
  SF_INFO info{};
  SNDFILE* sound = sf_open_fd(file_->Descriptor(), SFM_READ, &info, SF_FALSE);
  if (!sound) Fail("cannot be read as sound: " + Reason(sf_strerror(nullptr)));
  Opened(sound, info);
}

SoundFileReader::SoundFileReader(std::span<const std::uint8_t> bytes, std::string name) : name_(std::move(name)) {
  memory_.bytes = bytes;
  static SF_VIRTUAL_IO io = {
      [](void* user) -> sf_count_t { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size()); },
      [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto& m = *static_cast<Memory*>(user);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position : static_cast<sf_count_t>(m.bytes.size());
        const sf_count_t target = base + offset;
        if (target < 0 || target > static_cast<sf_count_t>(m.bytes.size())) return -1;
        return m.position = target;
      },
      [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto& m = *static_cast<Memory*>(user);
        const sf_count_t left = static_cast<sf_count_t>(m.bytes.size()) - m.position;
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
        if (n > 0) std::memcpy(out, m.bytes.data() + m.position, static_cast<std::size_t>(n));
        m.position += n;
        return n;
      },
      [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },  // read only
      [](void* user) -> sf_count_t { return static_cast<Memory*>(user)->position; },
  };
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory_);
  if (!sound) Fail("cannot be read as sound: " + Reason(sf_strerror(nullptr)));
  Opened(sound, info);
}

SoundFileReader::~SoundFileReader() {
  if (sound_) sf_close(sound_);
}

void SoundFileReader::Opened(SNDFILE* sound, const SF_INFO& info) {
  if (info.samplerate <= 0 || info.channels <= 0) {
    sf_close(sound);
    Fail("has no samples (rate " + std::to_string(info.samplerate) + ", " + std::to_string(info.channels) +
         " channels)");
  }
  sound_ = sound;
  sampleRate_ = static_cast<std::uint32_t>(info.samplerate);
  channels_ = info.channels;
  frames_ = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
  framesPerRead_ = std::max<std::size_t>(1, kSamplesPerRead / static_cast<std::size_t>(channels_));
  interleaved_.resize(framesPerRead_ * static_cast<std::size_t>(channels_));
}

std::size_t SoundFileReader::Read(std::span<float> out) {
  const auto channels = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t wanted = std::min(out.size() - done, framesPerRead_);
    const sf_count_t got = sf_readf_float(sound_, interleaved_.data(), static_cast<sf_count_t>(wanted));
    if (got <= 0) break;
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(got); ++frame) {
      float sum = 0;
      for (std::size_t c = 0; c < channels; ++c) sum += interleaved_[frame * channels + c];
      out[done + frame] = sum / static_cast<float>(channels);
    }
    done += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < wanted) break;
  }
  if (done < out.size() && sf_error(sound_) != SF_ERR_NO_ERROR) Fail("is damaged: " + Reason(sf_strerror(sound_)));
  return done;
}

void SoundFileReader::Fail(const std::string& fault) const { throw OutsideFileError(name_, std::nullopt, fault); }

}  // namespace hm
