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

// What a WAV or RF64 file's header says of its samples (frames), and how many
// of them the file holds.
struct WavLength {
  std::uint64_t declared = 0;
  std::uint64_t present = 0;
};
// From the first bytes of a file of fileBytes bytes; none when it is no WAV or
// RF64 file, or one whose length is given as unknown (a stream).
std::optional<WavLength> WavLengthOf(const std::string& head, std::uint64_t fileBytes);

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

  // "" unless the file ends before its header says: "PATH ends early: its
  // header gives N samples, M are present" for WAV and RF64 (the data chunk's
  // size read here, as libsndfile keeps quiet about it), "PATH ends early" for
  // other formats once the reading came to an end short of the header's count.
  std::string EndsEarly() const;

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
  std::optional<WavLength> wavLength_;
  std::uint64_t read_ = 0;  // frames
  bool atEnd_ = false;
};

}  // namespace hm
