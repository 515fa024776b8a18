// SPDX-License-Identifier: GPL-2.0-or-later
// Two helpers for bench/alias_and_sox.sh:
//   hm_render_tone render DIVISOR SECONDS RATE OUT.wav   one tone through the sound engine
//       (prints the rendering time in ms)
//   hm_render_tone alias IN.wav FUNDAMENTAL_HZ          the strongest component that is
//       not a harmonic of the fundamental, in dB relative to the fundamental
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/SoundEngine.hpp"
#include "hosts/headless/SoundFileReader.hpp"
#include "hosts/headless/SoundFileWriter.hpp"

namespace {

// Two jobs share main, which picks one from the first argument. Render plays one divisor through a
// SoundEngine into a sound file and prints the elapsed milliseconds. Alias reads such a file back,
// windows a stretch of it, passes it to Fft and compares the strongest bin away from the harmonics
// with the fundamental. The two meet only through the file on disk, and each returns the process's
// exit code.
int Render(std::uint16_t divisor, double seconds, std::uint32_t rate, const char* path) {
  struct Start : hm::TickHandler {
    hm::SoundEngine* engine;
    std::uint16_t divisor;
    void OnTimeBaseTick() override {
      // The tone is set from inside a tick, and the handler then stops the ticks, so the divisor
      // is set once and the sound runs on unchanged.
      engine->SoundDivisor(divisor);
      engine->StopFastTicks();
    }
  };
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> samples(frames);
  // The clock starts once the sample buffer exists and stops after Finish, so the figure includes
  // building the engine and writing the file.
  const auto begin = std::chrono::steady_clock::now();
  hm::SoundEngine engine(hm::SoundSettings{rate, 100});
  Start start;
  start.engine = &engine;
  start.divisor = divisor;
  engine.StartFastTicks(start);
  engine.Render(samples.data(), frames);
  hm::SoundFileWriter wav(path, rate);
  wav.Write(samples.data(), frames);
  wav.Finish();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%.3f\n", ms);
  return 0;
}

// In-place radix-2 forward transform without scaling. The size must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Bit-reversal order: j counts with its bits mirrored, so for n = 8, i = 1, 2, 3 gives j = 4, 2,
  // 6. The test i < j swaps each pair once; without it a second swap would undo the first.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

int Alias(const char* path, double fundamental) {
  std::vector<float> samples;
  double rate = 0;
  try {
    hm::SoundFileReader reader(path);
    rate = reader.SampleRate();
    std::vector<float> block(65536);
    while (const std::size_t n = reader.Read(block)) samples.insert(samples.end(), block.begin(), block.begin() + n);
  } catch (const hm::OutsideFileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  constexpr std::size_t kN = 1 << 17;
  const std::size_t offset = static_cast<std::size_t>(rate / 5);  // past the start
  // At 48 kHz this asks for 9600 + 131072 = 140672 samples, just under three seconds.
  if (samples.size() < offset + kN) return 1;
  std::vector<std::complex<double>> a(kN);
  for (std::size_t i = 0; i < kN; ++i) {
    const double s = samples[offset + i];
    const double x = 2 * M_PI * double(i) / kN;  // 4-term Blackman-Harris window
    a[i] = s * (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x));
  }
  Fft(a);
  const double binHz = rate / kN;
  auto power = [&](std::size_t k) { return std::norm(a[k]); };
  const auto f0Bin = static_cast<std::size_t>(std::lround(fundamental / binHz));
  double fundamentalPower = 0;
  // The peak is sought 6 bins to either side, because the fundamental seldom falls on a bin centre
  // and the window spreads it over several.
  for (std::size_t k = f0Bin - 6; k <= f0Bin + 6; ++k) fundamentalPower = std::max(fundamentalPower, power(k));
  double worst = 0, worstHz = 0;
  // Starting at bin 8 leaves out the constant component and its spread.
  for (std::size_t k = 8; k < kN / 2; ++k) {
    const double hz = double(k) * binHz;
    const double nearest = std::round(hz / fundamental) * fundamental;
    // At 48 kHz a bin is about 0.37 Hz, so this skips about 2.9 Hz each side of a harmonic. Below
    // half the fundamental nearest is 0, and those bins still count.
    if (nearest > 0 && std::abs(hz - nearest) <= 8 * binHz) continue;  // a harmonic (or its window)
    if (power(k) > worst) worst = power(k), worstHz = hz;
  }
  // These are powers, hence 10 and not 20 times the logarithm; the transform's missing scale
  // cancels in the ratio.
  std::printf("%.1f dB at %.0f Hz\n", 10 * std::log10(worst / fundamentalPower), worstHz);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "render" && argc == 6)
    return Render(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atof(argv[3]),
                  static_cast<std::uint32_t>(std::atoi(argv[4])), argv[5]);
  if (mode == "alias" && argc == 4) return Alias(argv[2], std::atof(argv[3]));
  std::fprintf(stderr, "usage: hm_render_tone render DIVISOR SECONDS RATE OUT.wav | alias IN.wav HZ\n");
  return 2;
}
