// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A sound file to listen to, read through libsndfile: any format it reads (WAV
// of 16-bit or float samples, FLAC, Ogg, ...), any number of channels, any
// rate. The samples come as float mono, the channels averaged, in blocks of
// the caller's size; the file is opened as an outside file (a regular file
// only, never waiting on a FIFO). Every fault is an OutsideFileError naming the
// file: "PATH: not a sound file libsndfile can read (...)".

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/OutsideFile.hpp"

namespace hm {

class SoundFileReader {
 public:
  // Opens the file at path. Throws OutsideFileError.
  explicit SoundFileReader(const std::string& path);
  // Reads a file held in memory (bytes must outlive the reader); name is used
  // only in messages. Throws OutsideFileError.
  SoundFileReader(std::span<const std::uint8_t> bytes, std::string name);
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  // Samples a second (at least 1).
  std::uint32_t SampleRate() const { return sampleRate_; }
  // Channels in the file (at least 1); Read averages them.
  int Channels() const { return channels_; }
  // Frames in the file, as its header gives them (a stream may say less or more).
  std::uint64_t Frames() const { return frames_; }

  // Fills out with the next mono samples (nominally -1 to 1; a float file may
  // go beyond) and returns how many: out.size(), or fewer at the end of the
  // file (0 once it is read). Throws OutsideFileError when the file is damaged.
  std::size_t Read(std::span<float> out);

 private:
  // What the virtual reader of an in-memory file needs.
  struct Memory {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
  };

  // Takes over sound (closing it if the file is refused). Throws OutsideFileError.
  void Opened(SNDFILE* sound, const SF_INFO& info);
  [[noreturn]] void Fail(const std::string& fault) const;

  std::string name_;
  std::optional<OutsideFile> file_;  // the open file, for a reader of one
  Memory memory_;
  SNDFILE* sound_ = nullptr;
  std::uint32_t sampleRate_ = 0;
  int channels_ = 0;
  std::uint64_t frames_ = 0;
  std::size_t framesPerRead_ = 0;
  std::vector<float> interleaved_;  // framesPerRead_ frames of every channel, made once
};

}  // namespace hm
