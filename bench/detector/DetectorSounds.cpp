// SPDX-License-Identifier: GPL-2.0-or-later
// The listener's benchmark corpus and its truth (bench/detector/compare.sh):
//
//   hm_detector_sounds make DIR   writes the synthetic sounds to DIR (float
//                                 WAV, 48 kHz) and DIR/manifest.tsv, one line
//                                 a file: name, group, truth Hz (exact), onset
//                                 s, end of judging s, extra (the second
//                                 string's Hz, the chord's notes, ...)
//   hm_detector_sounds truth FILE NOMINAL_HZ ONSET
//                                 prints the first partial of a sampled note,
//                                 measured on its own: Hann windows of 1 s
//                                 from 0.3 s after the attack (measured: the
//                                 first 10 ms within 20 dB of the loudest;
//                                 a short note's from 50 ms after it to its
//                                 30 dB decay), each partial's
//                                 peak interpolated on an 8-times padded
//                                 spectrum, f_n = n f0 sqrt(1 + B n^2) fitted,
//                                 f1 = f0 sqrt(1 + B); and how far f1 moves
//                                 between the first and the second half
//                                 second (cents), to tell stable notes; and
//                                 the attack's time.
//   hm_detector_sounds track FILE HZ ONSET END [WINDOW]
//                                 the same note's first partial step by step:
//                                 for each 10 ms step from 150 ms after the
//                                 onset to END or the note's 40 dB decay, f1
//                                 fitted as above over WINDOW seconds (0.2 by
//                                 default, at least eight periods; other
//                                 lengths check how much the truth depends on
//                                 it) centred on the step's time; one
//                                 line a step, time and Hz. Sampled notes
//                                 drift and waver, so a step is judged
//                                 against the pitch of its own moment, not a
//                                 mean over a second (HZ, that mean, where
//                                 the short fit lands a quarter tone off it).
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "pitch/Fft.hpp"
#include "tests/PitchTestSignals.hpp"

namespace {

using hm::testing::StiffPluck;
constexpr std::uint32_t kRate = 48000;

void WriteWav(const std::string& path, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

void Add(std::vector<float>& to, const std::vector<float>& what, double gain = 1) {
  if (to.size() < what.size()) to.resize(what.size(), 0.0f);
  for (std::size_t i = 0; i < what.size(); ++i) to[i] += static_cast<float>(gain * what[i]);
}

double Glide(double t) { return t < 0.5 ? -30.0 : t < 2.5 ? -30.0 + 15.0 * (t - 0.5) : 0.0; }
double Sharp4(double t) { return 4.0 * std::exp(-t / 0.08); }  // a string that starts 4 cents sharp

int Make(const std::string& dir) {
  std::ofstream manifest(dir + "/manifest.tsv");
  auto entry = [&](const std::string& name, const std::string& group, double hz, double onset, double end,
                   const std::string& extra, const std::vector<float>& samples) {
    WriteWav(dir + "/" + name + ".wav", samples);
    manifest << name << '\t' << group << '\t' << hz << '\t' << onset << '\t' << end << '\t' << extra << '\n';
  };
  // Stiff strings: B 0 .. 0.001, mid-string to near the bridge, six notes.
  const double notes[] = {61.74, 82.41, 110.0, 146.83, 246.94, 329.63};
  std::uint32_t seed = 1;
  for (double b : {0.0, 1e-4, 3e-4, 1e-3}) {
    for (double at : {0.5, 0.2, 0.08}) {
      for (double f1 : notes) {
        StiffPluck p;
        p.f1 = f1;
        p.stiffness = b;
        p.pluckAt = at;
        p.seconds = 2.2;
        p.decay40dB = 2.0;
        p.seed = seed++;
        char name[64];
        std::snprintf(name, sizeof name, "stiff_%g_%g_%g", f1, b, at);
        entry(name, "stiff", f1, p.silenceBefore, p.silenceBefore + p.decay40dB, "-", hm::testing::StiffString(p, kRate));
      }
    }
  }
  // Glides and a sharp start, at three pitches.
  for (double hz : {110.0, 196.0, 329.63}) {
    entry("glide_" + std::to_string(static_cast<int>(hz)), "glide", hz, 0, 3.5, "-",
          hm::testing::GlidingSawtooth(hz, Glide, kRate, 3.5, 0.25));
    entry("sharp_" + std::to_string(static_cast<int>(hz)), "sharp", hz, 0, 1.0, "-",
          hm::testing::GlidingSawtooth(hz, Sharp4, kRate, 1.0, 0.25));
  }
  // Hum and noise before a pluck, and hum alone.
  for (double f1 : {82.41, 110.0, 196.0}) {
    StiffPluck p;
    p.f1 = f1;
    p.stiffness = 1e-4;
    p.silenceBefore = 1.0;
    p.seconds = 3.0;
    const std::vector<float> note = hm::testing::StiffString(p, kRate);
    const auto start = static_cast<std::size_t>(kRate);
    const double rms = hm::testing::RmsOf(note, start, start + kRate);
    for (int lead = 0; lead < 5; ++lead) {
      std::vector<float> s = note;
      const char* kinds[] = {"hum50", "hum60", "white20", "white10", "pink20"};
      if (lead < 2) Add(s, hm::testing::Hum(lead == 0 ? 50 : 60, kRate, 3.0, rms / 31.6));
      else if (lead == 4) hm::testing::AddPinkNoise(s, rms / 10, seed++);
      else hm::testing::AddWhiteNoise(s, rms / (lead == 2 ? 10 : 3.16), seed++);
      entry(std::string("lead_") + kinds[lead] + "_" + std::to_string(static_cast<int>(f1)), "lead", f1, 1.0, 3.0,
            kinds[lead], s);
    }
  }
  for (double mains : {50.0, 60.0}) {
    for (double rms : {1e-3, 1e-2}) {
      entry("humalone_" + std::to_string(static_cast<int>(mains)) + (rms < 5e-3 ? "_60dB" : "_40dB"), "humalone", mains,
            0, 3.0, "-", hm::testing::Hum(mains, kRate, 3.0, rms));
    }
  }
  // Plucks with noise 20 and 10 dB below their first second's RMS.
  for (double f1 : {61.74, 110.0, 246.94, 659.26}) {
    for (double below : {20.0, 10.0}) {
      StiffPluck p;
      p.f1 = f1;
      p.stiffness = 1e-4;
      p.seconds = 3.0;
      p.seed = seed++;
      std::vector<float> s = hm::testing::StiffString(p, kRate);
      const auto start = static_cast<std::size_t>(p.silenceBefore * kRate);
      hm::testing::AddWhiteNoise(s, hm::testing::RmsOf(s, start, start + kRate) / std::pow(10, below / 20), seed++);
      // Judged while the note stays 6 dB above the noise: the note loses 40 dB in 3 s.
      const double end = p.silenceBefore + p.decay40dB * (below - 6) / 40;
      entry("noisy_" + std::to_string(static_cast<int>(f1)) + "_" + std::to_string(static_cast<int>(below)), "noisy", f1,
            p.silenceBefore, end, "-", s);
    }
  }
  // Quiet plucks.
  for (double db : {-46.0, -66.0}) {
    for (double f1 : {82.41, 196.0, 329.63}) {
      StiffPluck p;
      p.f1 = f1;
      p.peak = std::pow(10, db / 20);
      p.seed = seed++;
      entry("quiet_" + std::to_string(static_cast<int>(f1)) + "_" + std::to_string(static_cast<int>(-db)), "quiet", f1,
            p.silenceBefore, p.silenceBefore + 1.5, "-", hm::testing::StiffString(p, kRate));
    }
  }
  // A second string 20 dB below.
  const double pairs[][2] = {{110, 164.81}, {110, 82.41}, {196, 146.83}, {82.41, 123.47}, {146.83, 220}, {246.94, 329.63}};
  for (const auto& pair : pairs) {
    StiffPluck p;
    p.f1 = pair[0];
    p.stiffness = 1e-4;
    p.seconds = 2.5;
    p.seed = seed++;
    StiffPluck q = p;
    q.f1 = pair[1];
    q.silenceBefore = 0.05;
    q.peak = p.peak / 10;
    q.seed = seed++;
    std::vector<float> s = hm::testing::StiffString(p, kRate);
    Add(s, hm::testing::StiffString(q, kRate));
    entry("second_" + std::to_string(static_cast<int>(pair[0])) + "_" + std::to_string(static_cast<int>(pair[1])), "second",
          pair[0], p.silenceBefore, p.silenceBefore + 2.0, std::to_string(pair[1]), s);
  }
  // Strums: six strings, down and up, 10 to 30 ms apart.
  const double chords[][6] = {{82.41, 110, 146.83, 196, 246.94, 329.63}, {98, 123.47, 146.83, 196, 246.94, 392},
                              {110, 164.81, 220, 277.18, 329.63, 440}};
  int chordIndex = 0;
  for (const auto& chord : chords) {
    for (double gap : {0.01, 0.03}) {
      std::vector<float> s;
      std::string extra;
      for (int i = 0; i < 6; ++i) {
        StiffPluck p;
        p.f1 = chord[i];
        p.stiffness = 1e-4;
        p.silenceBefore = 0.2 + gap * i;
        p.seconds = 2.0;
        p.peak = 0.15;
        p.seed = seed++;
        Add(s, hm::testing::StiffString(p, kRate));
        if (i > 0) extra += ",";
        extra += std::to_string(chord[i]);
      }
      entry("strum_" + std::to_string(chordIndex) + "_" + std::to_string(static_cast<int>(gap * 1000)), "strum", chord[0], 0.2,
            2.0, extra, s);
    }
    ++chordIndex;
  }
  // The ends of the range.
  for (double f1 : {30.87, 41.2}) {
    StiffPluck p;
    p.f1 = f1;
    p.stiffness = 3e-4;
    p.decay40dB = 4;
    p.seconds = 3;
    for (double gain : {1.0, 0.1}) {
      p.firstPartialGain = gain;
      p.seed = seed++;
      entry("bass_" + std::to_string(static_cast<int>(f1)) + (gain < 1 ? "_weak" : ""), "bass", f1, p.silenceBefore,
            p.silenceBefore + 2.5, "-", hm::testing::StiffString(p, kRate));
    }
  }
  entry("saw_E5", "top", 659.26, 0, 1.5, "-", hm::testing::SteadyTone(hm::testing::Waveform::kSawtooth, 659.26, kRate, 1.5, 0.25));
  entry("sine_C8", "top", 4186.01, 0, 1.5, "-", hm::testing::SteadyTone(hm::testing::Waveform::kSine, 4186.01, kRate, 1.5, 0.25));
  return 0;
}

std::vector<float> ReadMono(const std::string& path, int& rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, all.data(), info.frames);
  sf_close(file);
  std::vector<float> mono(static_cast<std::size_t>(info.frames));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    double sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += all[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
    mono[i] = static_cast<float>(sum / info.channels);
  }
  rate = info.samplerate;
  return mono;
}

// The spectrum of x over [from, from + seconds) through a Hann window,
// zero-padded to at least `padding` times its length; empty where the
// stretch runs past either end. binHz: the spacing of its bins.
std::vector<std::complex<double>> HannSpectrum(const std::vector<float>& x, int rate, double from, double seconds,
                                               std::size_t padding, double& binHz) {
  if (!(from >= 0)) return {};  // a window reaching back before the file's start
  const auto length = static_cast<std::size_t>(seconds * rate);
  const auto start = static_cast<std::size_t>(from * rate);
  if (start + length > x.size()) return {};
  std::size_t points = 1;
  while (points < padding * length) points <<= 1;
  hm::RealFft fft(points);
  std::vector<double> in(points, 0.0);
  std::vector<std::complex<double>> out(points / 2 + 1);
  for (std::size_t j = 0; j < length; ++j) {
    in[j] = x[start + j] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * (j + 0.5) / static_cast<double>(length)));
  }
  fft.Forward(in.data(), out.data());
  binHz = static_cast<double>(rate) / static_cast<double>(points);
  return out;
}

// f1 over `seconds` from `from` seconds.
double FirstPartial(const std::vector<float>& x, int rate, double from, double nominal, double seconds) {
  double binHz = 0;
  const std::vector<std::complex<double>> out = HannSpectrum(x, rate, from, seconds, 8, binHz);
  if (out.empty()) return 0;
  double w = 0, wx = 0, wy = 0, wxx = 0, wxy = 0, strongest = 0;
  std::vector<double> hz(9), power(9);
  double f0 = nominal, b = 0;
  for (int n = 1; n <= 8 && n * nominal < 0.45 * rate; ++n) {
    const double centre = n * f0 * std::sqrt(1 + std::max(0.0, b) * n * n);
    const auto lo = static_cast<std::size_t>(std::max(1.0, (centre - 0.3 * nominal) / binHz));
    const auto hi = static_cast<std::size_t>((centre + 0.3 * nominal) / binHz);
    std::size_t peak = lo;
    for (std::size_t k = lo; k <= hi && k + 1 < out.size(); ++k) {
      if (std::norm(out[k]) > std::norm(out[peak])) peak = k;
    }
    if (peak == lo || peak >= hi) continue;
    const double l = std::log(std::norm(out[peak - 1])), c = std::log(std::norm(out[peak])), r = std::log(std::norm(out[peak + 1]));
    const double offset = 0.5 * (l - r) / (l - 2 * c + r);
    hz[n] = (static_cast<double>(peak) + offset) * binHz;
    power[n] = std::norm(out[peak]);
    strongest = std::max(strongest, power[n]);
    const double y = (hz[n] / n) * (hz[n] / n), xx = n * n, weight = power[n] * n * n;
    w += weight; wx += weight * xx; wy += weight * y; wxx += weight * xx * xx; wxy += weight * xx * y;
    const double det = w * wxx - wx * wx;
    double a = wy / w, slope = 0;
    if (det > 1e-12 * w * wxx) {
      slope = (w * wxy - wx * wy) / det;
      a = (wy - slope * wx) / w;
    }
    f0 = std::sqrt(a);
    b = slope / a;
  }
  return f0 * std::sqrt(1 + b);
}

// The lowest partial of the sound where the key's note does not sound (a
// guitar's "harmonics" sample sounds far above its key): of the strongest
// peak's sub-multiples (down to an eighth, not below 25 Hz) the lowest that
// holds a peak within 30 dB of it.
double LowestPartial(const std::vector<float>& x, int rate, double from, double nominal) {
  double binHz = 0;
  const std::vector<std::complex<double>> out = HannSpectrum(x, rate, from, 1.0, 4, binHz);
  if (out.empty()) return 0;
  auto peakNear = [&](double hz, double reach) {
    double best = 0;
    for (auto k = static_cast<std::size_t>((hz - reach) / binHz); k <= static_cast<std::size_t>((hz + reach) / binHz) && k < out.size(); ++k) {
      best = std::max(best, std::norm(out[k]));
    }
    return best;
  };
  std::size_t strongest = 0;
  for (auto k = static_cast<std::size_t>(25 / binHz); k < static_cast<std::size_t>(5000 / binHz); ++k) {
    if (std::norm(out[k]) > std::norm(out[strongest])) strongest = k;
  }
  const double top = static_cast<double>(strongest) * binHz, power = std::norm(out[strongest]);
  // The key's note sounds when its first or second partial is within 50 dB
  // of the strongest.
  const double quarterTone = 0.03 * nominal;
  if (peakNear(nominal, quarterTone) >= 1e-5 * power || peakNear(2 * nominal, 2 * quarterTone) >= 1e-5 * power) return nominal;
  double lowest = top;
  for (int k = 2; k <= 8 && top / k >= 25; ++k) {
    if (peakNear(top / k, 0.01 * top / k + 2 * binHz) >= 1e-3 * power) lowest = top / k;
  }
  return lowest;
}

// The RMS of x over [from, from + seconds) (0 where it runs past the end).
double RmsOver(const std::vector<float>& x, int rate, double from, double seconds) {
  const auto start = static_cast<std::size_t>(std::max(0.0, from) * rate);
  const auto length = static_cast<std::size_t>(seconds * rate);
  if (start + length > x.size() || length == 0) return 0;
  double sum = 0;
  for (std::size_t j = start; j < start + length; ++j) sum += static_cast<double>(x[j]) * x[j];
  return std::sqrt(sum / static_cast<double>(length));
}

// The attack, measured: the first 10 ms from `from` whose level comes within
// 20 dB of the loudest 10 ms of the second that follows (a sample may start
// with a few milliseconds of near silence, or fade in).
double AttackTime(const std::vector<float>& x, int rate, double from) {
  double loudest = 0;
  for (double t = from; t + 0.01 <= from + 1.0; t += 0.01) loudest = std::max(loudest, RmsOver(x, rate, t, 0.01));
  for (double t = from; t + 0.01 <= from + 1.0; t += 0.01) {
    if (RmsOver(x, rate, t, 0.01) >= 0.1 * loudest) return t;
  }
  return from;
}

// The note's end: the first 50 ms after the attack 30 dB below the loudest.
double DecayTime(const std::vector<float>& x, int rate, double attack) {
  double loudest = 0;
  for (double t = attack; t + 0.05 <= attack + 2.0; t += 0.01) loudest = std::max(loudest, RmsOver(x, rate, t, 0.05));
  double t = attack + 0.05;
  while (t + 0.05 <= attack + 2.0 && RmsOver(x, rate, t, 0.05) >= 0.03 * loudest) t += 0.01;
  return t;
}

// Prints f1, its drift between the two halves of the span measured (cents),
// and the attack's time. The span: 1 s from 0.3 s after the attack, or, for a
// note that has decayed by 30 dB before that ends (a muted or overdriven
// sample's short notes), from 50 ms after the attack to the decay.
int Truth(const std::string& path, double nominal, double onset) {
  int rate = 0;
  const std::vector<float> x = ReadMono(path, rate);
  if (x.empty()) return 1;
  const double attack = AttackTime(x, rate, onset);
  const double decay = DecayTime(x, rate, attack);
  double from = attack + 0.3, seconds = 1.0;
  if (decay < from + seconds) {
    from = attack + 0.05;
    seconds = std::max(0.05, decay - from);
  }
  const double lowest = LowestPartial(x, rate, from, nominal);
  if (lowest > 0) nominal = lowest;
  const double whole = FirstPartial(x, rate, from, nominal, seconds);
  const double early = FirstPartial(x, rate, from, whole, seconds / 2);
  const double late = FirstPartial(x, rate, from + seconds / 2, whole, seconds / 2);
  std::printf("%.6f %.4f %.3f\n", whole, early > 0 && late > 0 ? 1200 * std::log2(late / early) : 99.0, attack);
  return 0;
}

int Track(const std::string& path, double nominal, double onset, double end, double seconds) {
  int rate = 0;
  const std::vector<float> x = ReadMono(path, rate);
  if (x.empty()) return 1;
  const double lowest = LowestPartial(x, rate, onset + 0.3, nominal);
  if (lowest > 0) nominal = lowest;
  const double window = std::max(seconds, 8 / nominal);
  // The decay: the level over 50 ms 40 dB below its loudest.
  double loudest = 0;
  for (double t = onset; t + 0.05 <= end; t += 0.01) loudest = std::max(loudest, RmsOver(x, rate, t, 0.05));
  for (int step = 15;; ++step) {
    const double t = onset + 0.01 * step;
    if (t > end + 1e-9 || RmsOver(x, rate, t - 0.05, 0.05) < 0.01 * loudest) break;
    if (t < window / 2) continue;  // (a long window reaching back before the file)
    double hz = FirstPartial(x, rate, t - window / 2, nominal, window);
    if (!(hz > 0)) break;
    // A note does not move by a quarter tone from its own mean: a short
    // window that says so has lost the partials (an overdriven sample's
    // products of distortion); the step is then judged against the mean.
    if (!(std::fabs(1200 * std::log2(hz / nominal)) <= 50)) hz = nominal;
    std::printf("%.3f %.6f\n", t, hz);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 3) return Make(argv[2]);
  if (mode == "truth" && argc == 5) return Truth(argv[2], std::atof(argv[3]), std::atof(argv[4]));
  if (mode == "track" && (argc == 6 || argc == 7)) {
    return Track(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]), argc == 7 ? std::atof(argv[6]) : 0.2);
  }
  std::fprintf(stderr, "usage: hm_detector_sounds make DIR | truth FILE NOMINAL_HZ ONSET | track FILE HZ ONSET END [WINDOW]\n");
  return 2;
}
