// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless host's sound file: 16-bit mono PCM, written as the samples come,
// whole or not at all (an OutputFile).
//   - A file gets a plain PCM WAV (format 1, a 16-byte format chunk: the form
//     every reader takes) with a JUNK chunk before the format chunk that holds
//     the room of an RF64 ds64 chunk. The header is written again with the true
//     sizes as the file is finished; a file that passed 4 GiB becomes RF64 in
//     place (the JUNK chunk its ds64 chunk), so no size is ever written wrong.
//   - Standard output ("-"), FIFOs and devices cannot be rewound to fill in the
//     sizes: they get a plain WAV stream whose header gives both sizes as
//     0xFFFFFFFF, the convention for "length unknown, read to the end".

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/SampleSink.hpp"
#include "hosts/headless/OutputFile.hpp"

namespace hm {

class SoundFileWriter final : public SampleSink {
 public:
  // Creates the file; throws std::runtime_error "cannot create PATH: REASON".
  // A header that cannot be written is kept as the failure Finish reports.
  SoundFileWriter(const std::string& path, std::uint32_t sampleRate);
  // Finishes the file (what was written so far, with its true length).
  ~SoundFileWriter() override;
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Appends count samples. After a failure the samples are dropped (Finish
  // reports it).
  void Write(const std::int16_t* samples, std::size_t count) override;
  // Completes the file under its name; later calls give the same answer. False
  // when any write failed: the file is then removed (a device or FIFO keeps
  // what it got) and Failure() says why, with the system's reason.
  bool Finish() override;
  std::string Failure() const override { return output_.Failure(); }
  std::uint64_t SamplesWritten() const override { return samples_; }
  const std::string& Path() const { return output_.Path(); }
  // For tests of long files: count silent samples, as a hole in the file (a
  // file only; later samples must follow for the file to reach its length).
  void SkipSilenceForTest(std::uint64_t count);

 private:
  // The header of a file with dataBytes of samples (RF64 beyond 4 GiB).
  void WriteFileHeader(std::uint64_t dataBytes);
  void WriteStreamHeader();
  void WritePending();
  void WriteOut(const std::int16_t* samples, std::size_t count);

  OutputFile output_;
  std::uint32_t sampleRate_;
  bool seekable_ = false;              // a file, whose header is rewritten at the end
  std::vector<std::int16_t> pending_;  // samples gathered into large writes
  std::uint64_t samples_ = 0;
  bool finished_ = false;
  bool result_ = false;
};

}  // namespace hm
