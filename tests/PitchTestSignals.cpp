// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/PitchTestSignals.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace hm::testing {
namespace {

// Builds test sounds by summing sines or running a feedback loop in double precision, then scales
// them to a wanted level and converts to float. AddPartial is the shared oscillator of SteadyTone,
// StiffString and Hum; PluckedString runs its loop through Allpass instead, and GlidingSawtooth
// keeps its own phases because its frequency moves. Series of harmonics stop at 0.45 of the rate,
// below the half where they would alias. Noise takes raw generator output from a given seed, so
// equal arguments give equal sounds. DetectAll feeds such a sound to a fresh detector in chunks.
constexpr double kHarmonicLimit = 0.45;  // of the rate
// Rounding errors build up in the repeated rotation; recomputing the phasor this often keeps them
// from growing with the length of the sound.
constexpr std::size_t kPhaseRefresh = 1024;
// At 0 Hz the average and the allpass both have gain 1, so the loss alone is the loop gain there
// and must stay below 1 for the loop to die away.
constexpr double kMaxLoopGain = 0.99999;

// Adds amplitude x sin(2 pi hz t) to samples, by phasor rotation refreshed
// exactly every kPhaseRefresh samples.
void AddPartial(std::vector<double>& samples, double hz, std::uint32_t rate, double amplitude) {
  const double cycles = hz / static_cast<double>(rate);  // per sample
  const double step = 2.0 * std::numbers::pi * cycles;
  const double turnRe = std::cos(step), turnIm = std::sin(step);
  double re = 1, im = 0;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    if (n % kPhaseRefresh == 0) {
      // Dropping whole cycles before the multiplication keeps the angle small and exact late in
      // the sound: 110 Hz at 44100 gives 2.554 cycles at n = 1024, of which 0.554 is used.
      const double phase = 2.0 * std::numbers::pi * std::fmod(cycles * static_cast<double>(n), 1.0);
      re = std::cos(phase);
      im = std::sin(phase);
    }
    samples[n] += amplitude * im;
    // The new real part waits in nextRe because the imaginary part still needs the old one.
    const double nextRe = re * turnRe - im * turnIm;
    im = re * turnIm + im * turnRe;
    re = nextRe;
  }
}

// Computes y[n] = c x[n] + x[n-1] - c y[n-1], which has gain 1 at all frequencies and changes only
// the phase. It can therefore tune a string without altering its decay. It remembers one input and
// one output, so a string needs its own instance, run once per sample.
class Allpass {
 public:
  explicit Allpass(double coefficient) : c_(coefficient) {}
  double Run(double x) {
    const double y = c_ * x + lastIn_ - c_ * lastOut_;
    lastIn_ = x;
    lastOut_ = y;
    return y;
  }

 private:
  double c_;
  double lastIn_ = 0, lastOut_ = 0;
};

}  // namespace

const char* WaveformName(Waveform waveform) {
  switch (waveform) {
    case Waveform::kSine: return "sine";
    case Waveform::kSquare: return "square";
    case Waveform::kSawtooth: return "sawtooth";
  }
  return "?";
}

std::vector<float> SteadyTone(Waveform waveform, double hz, std::uint32_t rate, double seconds, double rms) {
  std::vector<double> sum(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0);
  // hz must be above 0 for the loop to end. At 110 Hz and 44100 the limit is 19845 Hz, so k
  // reaches 180, and a square's last harmonic is 179.
  for (int k = 1; k * hz < kHarmonicLimit * rate; ++k) {
    if (waveform == Waveform::kSine && k > 1) break;
    if (waveform == Waveform::kSquare && k % 2 == 0) continue;
    const double amplitude = waveform == Waveform::kSine ? 1.0 : 1.0 / k;
    AddPartial(sum, k * hz, rate, amplitude);
  }
  double energy = 0;
  for (double v : sum) energy += v * v;
  // A tone with no harmonic under the limit has no energy; it becomes silence instead of a
  // division by zero.
  const double scale = energy > 0 ? rms / std::sqrt(energy / static_cast<double>(sum.size())) : 0.0;
  std::vector<float> out(sum.size());
  for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<float>(sum[i] * scale);
  return out;
}

void AddWhiteNoise(std::vector<float>& samples, double rms, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Uniform noise has an RMS of its peak over the square root of 3, so an RMS of 0.05 needs a peak
  // of 0.0866.
  const double peak = rms * std::sqrt(3.0);  // uniform on [-peak, peak]
  for (float& s : samples) {
    // Divides the raw 32-bit output by its maximum. The standard's distributions may differ
    // between libraries, while the generator's sequence does not.
    const double u = static_cast<double>(random()) / 4294967295.0;  // 0 .. 1
    s = static_cast<float>(s + peak * (2.0 * u - 1.0));
  }
}

double RmsOf(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double energy = 0;
  for (std::size_t i = from; i < to; ++i) energy += static_cast<double>(samples[i]) * samples[i];
  return to > from ? std::sqrt(energy / static_cast<double>(to - from)) : 0.0;
}

PluckedSound PluckedString(const Pluck& pluck, std::uint32_t rate) {
  const double period = static_cast<double>(rate) / pluck.hz;
  const auto delay = static_cast<std::size_t>(std::floor(period - 1.0));
  // At 110 Hz and 48000 the period is 436.364 samples: delay is 435, the average adds 0.5, and
  // 0.864 is left for the allpass. Subtracting 1 before the floor is what keeps this remainder
  // between 0.5 and 1.5.
  const double fraction = period - static_cast<double>(delay) - 0.5;  // the allpass's delay, 0.5 .. 1.5
  const double w = 2.0 * std::numbers::pi / period;
  // This coefficient gives the wanted phase delay exactly at the fundamental; the simpler (1 - D)
  // / (1 + D) is right only towards 0 Hz.
  Allpass allpass(std::sin(w * (1.0 - fraction) / 2.0) / std::sin(w * (1.0 + fraction) / 2.0));
  // Loss per pass: the average's own gain at hz, cos(w / 2), times this
  // (never above 1, where the loop would grow at low frequencies).
  const double passesFor40dB = pluck.decay40dB * pluck.hz;
  // For 110 Hz and 3 s there are 330 passes, each with a gain of 0.01^(1/330) = 0.98614. Dividing
  // by the average's own gain gives a loss of 0.98617.
  const double loss = std::min(kMaxLoopGain, std::pow(0.01, 1.0 / passesFor40dB) / std::cos(w / 2.0));
  PluckedSound sound;
  // Works back from the loss really used. At 4186 Hz and 48000 the cap applies and the average
  // alone loses so much that 40 dB take about 0.03 s, not 3.
  sound.decay40dB = std::log(0.01) / (pluck.hz * std::log(loss * std::cos(w / 2.0)));

  // One slot more than the delay, because the average needs two neighbouring old samples.
  std::vector<double> line(delay + 1, 0.0);  // y[n - delay - 1] .. y[n - 1], a ring
  std::mt19937 random(pluck.seed);
  std::vector<double> excitation(delay);
  double mean = 0;
  for (double& e : excitation) {
    e = 2.0 * static_cast<double>(random()) / 4294967295.0 - 1.0;
    mean += e;
  }
  // A constant offset would pass the average unweakened and linger in the loop, so the mean is
  // taken out before the peak is found.
  mean /= static_cast<double>(delay);
  double biggest = 0;
  for (double& e : excitation) biggest = std::max(biggest, std::fabs(e -= mean));

  const auto start = static_cast<std::size_t>(std::llround(pluck.silenceBefore * rate));
  std::vector<float>& out = sound.samples;
  out.assign(static_cast<std::size_t>(std::llround(pluck.seconds * rate)), 0.0f);
  std::size_t head = 0;  // line[head] is y[n - delay - 1]
  for (std::size_t n = 0; n + start < out.size(); ++n) {
    const double oldest = line[head];                            // y[n - delay - 1]
    const double older = line[(head + 1) % line.size()];         // y[n - delay]
    const double fed = allpass.Run(loss * 0.5 * (older + oldest));
    // The ring holds zeros for the first delay samples, so the first period is the excitation
    // itself and peaks exactly at pluck.peak.
    const double input = n < delay ? pluck.peak * excitation[n] / biggest : 0.0;
    const double y = input + fed;
    // Overwrites the oldest sample, which must already have been read; the next slot then becomes
    // the oldest.
    line[head] = y;
    head = (head + 1) % line.size();
    out[start + n] = static_cast<float>(y);
  }
  return sound;
}

std::vector<float> StiffString(const StiffPluck& pluck, std::uint32_t rate) {
  std::vector<double> sum(static_cast<std::size_t>(std::llround(pluck.seconds * rate)), 0.0);
  const auto start = static_cast<std::size_t>(std::llround(pluck.silenceBefore * rate));
  const double f0 = pluck.f1 / std::sqrt(1.0 + pluck.stiffness);
  // The min stops the unsigned subtraction from wrapping when the silence is longer than the
  // sound; note is then empty.
  std::vector<double> note(sum.size() - std::min(sum.size(), start), 0.0);
  for (int n = 1; n <= 60; ++n) {
    const double nn = n;
    const double hz = nn * f0 * std::sqrt(1.0 + pluck.stiffness * nn * nn);
    if (hz >= kHarmonicLimit * rate) break;
    // A partial with a node at the plucking point vanishes: at pluckAt 0.2 the fifth has sin(pi),
    // practically 0.
    double amplitude = std::sin(nn * std::numbers::pi * pluck.pluckAt) / (nn * nn);
    if (n == 1) amplitude *= pluck.firstPartialGain;
    // ln 100 is a loss of 40 dB. Partial 5 decays at twice the rate of the first, so 3 s becomes
    // 1.5 s.
    const double decay = std::log(100.0) * (1.0 + 0.25 * (nn - 1)) / pluck.decay40dB;  // per second
    const double perSample = std::exp(-decay / rate);
    // Each partial needs its own buffer, since its envelope must be applied before it joins the
    // others.
    std::vector<double> partial(note.size(), 0.0);
    AddPartial(partial, hz, rate, amplitude);
    double envelope = 1;
    for (std::size_t i = 0; i < note.size(); ++i, envelope *= perSample) note[i] += partial[i] * envelope;
  }
  double biggest = 0;
  for (double v : note) biggest = std::max(biggest, std::fabs(v));
  std::mt19937 random(pluck.seed);
  const auto noisy = static_cast<std::size_t>(0.005 * rate);
  for (std::size_t i = 0; i < note.size(); ++i) {
    double v = biggest > 0 ? pluck.peak * note[i] / biggest : 0.0;
    // Added after the scaling to the peak, so the first 5 ms may exceed it: 0.5 with attackNoise
    // 0.1 can reach 0.55.
    if (i < noisy) v += pluck.attackNoise * pluck.peak * (2.0 * random() / 4294967295.0 - 1.0);
    sum[start + i] = v;
  }
  return std::vector<float>(sum.begin(), sum.end());
}

std::vector<float> GlidingSawtooth(double hz, double (*cents)(double), std::uint32_t rate, double seconds, double rms) {
  const auto count = static_cast<std::size_t>(std::llround(seconds * rate));
  std::vector<double> sum(count, 0.0);
  // Indexed by harmonic number with entry 0 idle, which allows at most 63 harmonics.
  std::vector<double> phase(64, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const double f = hz * std::exp2(cents(static_cast<double>(i) / rate) / 1200.0);
    double v = 0;
    for (std::size_t k = 1; k < phase.size() && k * f < kHarmonicLimit * rate; ++k) {
      v += std::sin(phase[k]) / static_cast<double>(k);
      // The phase is accumulated because computing it as frequency times time would make it jump
      // whenever the pitch moves.
      phase[k] = std::fmod(phase[k] + 2.0 * std::numbers::pi * static_cast<double>(k) * f / rate, 2.0 * std::numbers::pi);
    }
    sum[i] = v;
  }
  double energy = 0;
  for (double v : sum) energy += v * v;
  const double scale = rms / std::sqrt(energy / static_cast<double>(count));
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(sum[i] * scale);
  return out;
}

std::vector<float> Hum(double mainsHz, std::uint32_t rate, double seconds, double rms) {
  std::vector<double> sum(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0);
  double amplitude = 1;
  for (int k = 1; k <= 5; ++k, amplitude /= 2) AddPartial(sum, k * mainsHz, rate, amplitude);
  double energy = 0;
  for (double v : sum) energy += v * v;
  const double scale = rms / std::sqrt(energy / static_cast<double>(sum.size()));
  std::vector<float> out(sum.size());
  for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<float>(sum[i] * scale);
  return out;
}

void AddPinkNoise(std::vector<float>& samples, double rms, std::uint32_t seed) {
  std::mt19937 random(seed);
  constexpr int kRows = 16;
  double rows[kRows] = {};
  auto uniform = [&random] { return 2.0 * random() / 4294967295.0 - 1.0; };
  std::vector<double> pink(samples.size());
  double energy = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Row r changes every 2^r samples (on the lowest set bit of i).
    int row = 0;
    // Counts the trailing zeros of i + 1, up to row 15. The first eight samples redraw rows 0, 1,
    // 0, 2, 0, 1, 0, 3, so higher rows change more rarely and supply the lower frequencies.
    for (std::size_t bits = i + 1; (bits & 1) == 0 && row < kRows - 1; bits >>= 1) ++row;
    rows[row] = uniform();
    double v = uniform();
    for (double r : rows) v += r;
    pink[i] = v;
    energy += v * v;
  }
  const double scale = energy > 0 ? rms / std::sqrt(energy / static_cast<double>(samples.size())) : 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(samples[i] + scale * pink[i]);
}

std::vector<PitchReading> DetectAll(const std::vector<float>& samples, std::uint32_t rate, std::size_t chunk) {
  struct Collector : PitchReadingSink {
    std::vector<PitchReading> readings;
    void OnPitchReading(const PitchReading& reading) override { readings.push_back(reading); }
  } collector;
  PitchDetector detector(rate);
  // The last chunk is cut to what is left; chunk must not be 0, or done would stand still.
  for (std::size_t done = 0; done < samples.size(); done += chunk) {
    detector.Push(samples.data() + done, std::min(chunk, samples.size() - done), collector);
  }
  return collector.readings;
}

std::vector<NamedSound> FftComparisonSounds() {
  std::vector<NamedSound> sounds;
  sounds.push_back({"sine 27.5 Hz", 48000, SteadyTone(Waveform::kSine, 27.5, 48000, 1.0, 0.25)});
  sounds.push_back({"square 110 Hz, noise", 44100, SteadyTone(Waveform::kSquare, 110.0, 44100, 0.6, 0.25)});
  // Acts on the sound just appended, so it has to stay directly after its push_back.
  AddWhiteNoise(sounds.back().samples, 0.05, 7);
  sounds.push_back({"sawtooth 329.63 Hz", 48000, SteadyTone(Waveform::kSawtooth, 329.63, 48000, 0.6, 0.25)});
  sounds.push_back({"sine 4186 Hz", 96000, SteadyTone(Waveform::kSine, 4186.0, 96000, 0.4, 0.25)});
  sounds.push_back({"sine 1000 Hz at 8 kHz", 8000, SteadyTone(Waveform::kSine, 1000.0, 8000, 0.6, 0.25)});
  Pluck pluck;
  pluck.hz = 82.41;
  pluck.silenceBefore = 0.05;
  pluck.seconds = 1.0;
  sounds.push_back({"plucked 82.41 Hz", 48000, PluckedString(pluck, 48000).samples});
  std::vector<float> noise(24000, 0.0f);
  AddWhiteNoise(noise, 0.3, 11);
  sounds.push_back({"white noise", 48000, noise});
  return sounds;
}

double CentsOff(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  // nth_element has left the smaller values before middle, so their maximum is the other central
  // value: {4, 1, 3, 2} gives (3 + 2) / 2 = 2.5.
  return 0.5 * (*middle + *std::max_element(values.begin(), middle));
}

}  // namespace hm::testing
