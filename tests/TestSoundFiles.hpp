// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sound files made by the tests themselves, through libsndfile: a tone of a
// known pitch in whatever layout a test needs (16-bit or float, mono or
// stereo, any rate).

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace hm::test {

struct SoundFileLayout {
  int rate = 48000;
  int channels = 1;
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
};

// Writes frames (one value a frame, copied to every channel) to path.
inline void WriteSoundFile(const std::filesystem::path& path, const std::vector<float>& frames,
                           const SoundFileLayout& layout) {
  SF_INFO info{};
  info.samplerate = layout.rate;
  info.channels = layout.channels;
  info.format = layout.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
  std::vector<float> interleaved;
  interleaved.reserve(frames.size() * static_cast<std::size_t>(layout.channels));
  for (const float value : frames)
    for (int c = 0; c < layout.channels; ++c) interleaved.push_back(value);
  sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames.size()));
  sf_close(file);
}

// seconds of a sawtooth at hz (its first harmonics only, so nothing aliases),
// peak about 0.5; seconds of silence when hz is 0.
inline std::vector<float> Sawtooth(double hz, int rate, double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  if (hz <= 0) return samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double value = 0;
    for (int harmonic = 1; harmonic <= 8; ++harmonic)
      value += std::sin(2 * std::numbers::pi * hz * harmonic * static_cast<double>(i) / rate) / harmonic;
    samples[i] = static_cast<float>(0.3 * value);
  }
  return samples;
}

}  // namespace hm::test
