// SPDX-License-Identifier: GPL-2.0-or-later
// The whole listening tuner on the headless host: a sound file read in
// virtual time, the detector, the screen drawn at every reading that changes
// it. The time column is one run over 10 s of input; x_realtime is how many
// times faster than the input arrives. Beside BM_DetectorCpu it shows what the
// screen and the host add to the detector.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "listen/ListenApplication.hpp"
#include "hosts/headless/HeadlessHost.hpp"
#include "tests/TestSoundFiles.hpp"

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 10;

// A 10 s tone that glides across a semitone around A2, so the readout and the
// needle change all the time; the file goes when the benchmarks end.
struct InputFile {
  InputFile() : path(std::filesystem::temp_directory_path() / ("hm-bench-listen-" + std::to_string(getpid()) + ".wav")) {
    std::vector<float> samples(static_cast<std::size_t>(kSeconds * kRate));
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double hz = 110.0 * std::exp2((static_cast<double>(i) / static_cast<double>(samples.size()) - 0.5) / 12);
      phase += hz / kRate;
      samples[i] = static_cast<float>(0.4 * (2 * (phase - std::floor(phase)) - 1));
    }
    hm::test::WriteSoundFile(path, samples, {kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT});
  }
  ~InputFile() { std::filesystem::remove(path); }
  std::filesystem::path path;
};

class QuietConsole final : public hm::Console {
 public:
  void Write(std::string_view) override {}
  void WriteErrorLine(std::string_view) override {}
  bool ErrorsShowWithText() const override { return false; }
  void Finish() override {}
};

void BM_ListenHeadless(benchmark::State& state) {
  static const InputFile input;
  const std::string file = input.path.string();
  hm::ListenSettings settings;
  settings.tuning = hm::ParseTuning("standard");
  for (auto _ : state) {
    QuietConsole console;
    hm::HeadlessSettings host;
    host.input = file;
    host.keepShownPictures = false;  // as the command line runs it
    hm::HeadlessHost headless(host, &console);
    if (hm::RunOn(headless, hm::ListenApplication(settings)) != 0) state.SkipWithError("listen failed");
  }
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListenHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
