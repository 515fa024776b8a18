// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/SoundFileReader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace hm {
namespace {

// Samples fetched from libsndfile per call, whatever the number of channels:
// 64 KiB of floats.
constexpr std::size_t kSamplesPerRead = 16384;

// libsndfile's messages end with a full stop; ours go on after them.
std::string Reason(const char* message) {
  // A null message would be undefined behaviour for std::string, so it gets a text of its own.
  // "Bad header. " comes back as "Bad header".
  std::string text = message ? message : "unknown error";
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

// How far into a WAV or RF64 file its data chunk is looked for.
constexpr std::size_t kHeaderBytes = 64 * 1024;

// Reads size bytes from at as a little-endian number, highest byte first: 10 27 00 00 (hex) gives
// 10000. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended. There is no
// bounds check here, so the caller must have made sure that at + size lies within bytes.
std::uint64_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace

std::optional<WavLength> WavLengthOf(const std::string& head, std::uint64_t fileBytes) {
  if (head.size() < 12 || head.compare(8, 4, "WAVE") != 0) return std::nullopt;
  const bool rf64 = head.compare(0, 4, "RF64") == 0;
  if (!rf64 && head.compare(0, 4, "RIFF") != 0) return std::nullopt;
  std::uint64_t bytesOf64 = 0, blockAlign = 0;
  // Walks the chunks after the 12-byte file header. The loop condition guarantees a whole id and
  // size to read; when the data chunk does not begin within head, the walk runs out and the length
  // stays unknown.
  for (std::size_t at = 12; at + 8 <= head.size();) {
    const std::string id = head.substr(at, 4);
    const std::uint64_t size = Le(head, at + 4, 4);
    // The ds64 body starts with the 64-bit RIFF size; the data size is the second field, hence at
    // + 16.
    if (id == "ds64" && at + 8 + 16 <= head.size()) bytesOf64 = Le(head, at + 16, 8);
    // The bytes of one frame stand 12 bytes into the format body. This chunk has to come before
    // the data chunk, or blockAlign is still 0 there.
    if (id == "fmt " && at + 8 + 14 <= head.size()) blockAlign = Le(head, at + 20, 2);
    if (id == "data") {
      // A stream of unknown length (or a writer that never came back) says
      // 0xFFFFFFFF in a RIFF file; its end is where the file ends.
      if (blockAlign == 0 || (!rf64 && size == 0xFFFFFFFF)) return std::nullopt;
      // In RF64 the 32-bit size 0xFFFFFFFF means that the true size is in the ds64 chunk.
      const std::uint64_t declared = rf64 && size == 0xFFFFFFFF ? bytesOf64 : size;
      // With the data body at 44, a declared size of 2000, 2 bytes a frame and a file of 1044
      // bytes, 1000 frames are declared and 500 present. A file ending before its data gives 0,
      // not a wrapped difference.
      const std::uint64_t start = at + 8, present = fileBytes > start ? fileBytes - start : 0;
      return WavLength{declared / blockAlign, std::min(declared, present) / blockAlign};
    }
    // Chunks are padded to an even length, and the size leaves the pad byte out: a size of 5 moves
    // on by 14.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

SoundFileReader::SoundFileReader(const std::string& path) : name_(path), file_(std::in_place, path) {
  SF_INFO info{};
  // SF_FALSE leaves the descriptor with file_, which closes it; sf_close must not close it a
  // second time.
  SNDFILE* sound = sf_open_fd(file_->Descriptor(), SFM_READ, &info, SF_FALSE);
  if (!sound) Fail("cannot be read as sound: " + Reason(sf_strerror(nullptr)));
  Opened(sound, info);
  std::string head(kHeaderBytes, '\0');
  // pread takes its own offset and leaves the descriptor's position alone, which libsndfile goes
  // on reading from. A failed read leaves head empty, so wavLength_ becomes none.
  const ssize_t got = ::pread(file_->Descriptor(), head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  wavLength_ = WavLengthOf(head, file_->Size());
}

// libsndfile keeps the address of memory_ for its callbacks, so the reader has to stay where it
// was made.
SoundFileReader::SoundFileReader(std::span<const std::uint8_t> bytes, std::string name) : name_(std::move(name)) {
  memory_.bytes = bytes;
  static SF_VIRTUAL_IO io = {
      [](void* user) -> sf_count_t { return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size()); },
      [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto& m = *static_cast<Memory*>(user);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position : static_cast<sf_count_t>(m.bytes.size());
        const sf_count_t target = base + offset;
        // Refusing targets outside 0 to size keeps position in range; the read callback counts on
        // that for left never to be negative.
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
  const auto head = bytes.first(std::min(bytes.size(), kHeaderBytes));
  wavLength_ = WavLengthOf(std::string(head.begin(), head.end()), bytes.size());
}

SoundFileReader::~SoundFileReader() {
  // Runs before the members go, so file_ is still open while libsndfile closes its handle.
  if (sound_) sf_close(sound_);
}

void SoundFileReader::Opened(SNDFILE* sound, const SF_INFO& info) {
  // sound_ is not set yet, and a throwing constructor never reaches the destructor, so the handle
  // has to be closed here.
  if (info.samplerate <= 0 || info.channels <= 0) {
    sf_close(sound);
    Fail("has no samples (rate " + std::to_string(info.samplerate) + ", " + std::to_string(info.channels) +
         " channels)");
  }
  sound_ = sound;
  sampleRate_ = static_cast<std::uint32_t>(info.samplerate);
  channels_ = info.channels;
  frames_ = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
  // Two channels give 8192 frames a read. The minimum of 1 matters beyond 16384 channels, where
  // the division gives 0 and Read could never advance.
  framesPerRead_ = std::max<std::size_t>(1, kSamplesPerRead / static_cast<std::size_t>(channels_));
  interleaved_.resize(framesPerRead_ * static_cast<std::size_t>(channels_));
}

std::size_t SoundFileReader::Read(std::span<float> out) {
  const auto channels = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t wanted = std::min(out.size() - done, framesPerRead_);
    // At most framesPerRead_ frames are asked for, which is what interleaved_ has room for.
    const sf_count_t got = sf_readf_float(sound_, interleaved_.data(), static_cast<sf_count_t>(wanted));
    if (got <= 0) break;
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(got); ++frame) {
      float sum = 0;
      // Stereo samples of 0.5 and -0.1 give 0.2.
      for (std::size_t c = 0; c < channels; ++c) sum += interleaved_[frame * channels + c];
      out[done + frame] = sum / static_cast<float>(channels);
    }
    done += static_cast<std::size_t>(got);
    // Fewer frames than asked for means the end or a fault, so there is no point in asking again.
    if (static_cast<std::size_t>(got) < wanted) break;
  }
  read_ += done;
  // A read that takes exactly the last frames does not set this; only the next one, which falls
  // short, does.
  if (done < out.size()) atEnd_ = true;
  if (done < out.size() && sf_error(sound_) != SF_ERR_NO_ERROR) Fail("is damaged: " + Reason(sf_strerror(sound_)));
  return done;
}

// For WAV and RF64 the answer is ready as soon as the file is open. Other formats have only the
// header's count to compare with, so the answer stays empty until Read has come up short.
std::string SoundFileReader::EndsEarly() const {
  if (wavLength_) {
    if (wavLength_->present >= wavLength_->declared) return {};
    return name_ + " ends early: its header gives " + std::to_string(wavLength_->declared) + " samples, " +
           std::to_string(wavLength_->present) + " are present";
  }
  return atEnd_ && read_ < frames_ ? name_ + " ends early" : std::string();
}

void SoundFileReader::Fail(const std::string& fault) const { throw OutsideFileError(name_, std::nullopt, fault); }

}  // namespace hm
