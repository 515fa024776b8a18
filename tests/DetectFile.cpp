// A test driver: the pitch detector's readings of a sound file, one line per
// 10 ms step, in the form `listen --print` gives them: four fields separated
// by one blank, the time of the step's end in seconds (3 decimals), the
// frequency in Hz (3 decimals), the nearest note (`A2`, `F#3`) and the cents
// off it (sign and two decimals, `+3.91`); while nothing stable is heard the
// last three fields are `-`.
//
//   hm_detect_file FILE [A4_HZ]
//
// Any file libsndfile reads; several channels are mixed to one. Exit status 0,
// or 2 with a message on standard error when the file cannot be read.
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/NoteNames.hpp"
#include "sound/PitchDetector.hpp"

namespace {

class PrintReadings : public hm::PitchReadingSink {
 public:
  explicit PrintReadings(double a4Hz) : a4Hz_(a4Hz) {}
  void OnPitchReading(const hm::PitchReading& reading) override {
    if (!reading.stable) {
      std::printf("%.3f - - -\n", reading.seconds);
      return;
    }
    const hm::NearestNote note = hm::FindNearestNote(reading.hz, a4Hz_);
    std::printf("%.3f %.3f %s %s\n", reading.seconds, reading.hz, note.name.c_str(), hm::FormatCents(note.cents).c_str());
  }

 private:
  double a4Hz_;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "hm_detect_file: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Fail("usage: hm_detect_file FILE [A4_HZ]");
  const double a4Hz = argc == 3 ? std::strtod(argv[2], nullptr) : hm::kStandardA4Hz;
  if (!(a4Hz > 0)) return Fail("A4 must be a frequency above 0 Hz");

  SF_INFO info{};
  SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
  if (!file) return Fail(std::string(argv[1]) + ": " + sf_strerror(nullptr));
  if (info.samplerate < static_cast<int>(hm::PitchDetector::kMinRate) ||
      info.samplerate > static_cast<int>(hm::PitchDetector::kMaxRate) || info.channels < 1) {
    sf_close(file);
    return Fail(std::string(argv[1]) + ": the sample rate must be 8000-192000 Hz");
  }

  hm::PitchDetector detector(static_cast<std::uint32_t>(info.samplerate));
  PrintReadings print(a4Hz);
  const auto channels = static_cast<std::size_t>(info.channels);
  constexpr std::size_t kFrames = 4096;
  std::vector<float> frames(kFrames * channels), mono(kFrames);
  for (;;) {
    const sf_count_t got = sf_readf_float(file, frames.data(), static_cast<sf_count_t>(kFrames));
    if (got <= 0) break;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
      float sum = 0;
      for (std::size_t c = 0; c < channels; ++c) sum += frames[i * channels + c];
      mono[i] = sum / static_cast<float>(channels);
    }
    detector.Push(mono.data(), static_cast<std::size_t>(got), print);
  }
  const int error = sf_error(file);
  sf_close(file);
  if (error != SF_ERR_NO_ERROR) return Fail(std::string(argv[1]) + ": " + sf_error_number(error));
  return 0;
}
