// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Test sounds with an exactly known pitch, for the pitch detector's tests and
// benchmarks: band-limited steady tones, white noise, and a plucked string (a
// Karplus-Strong loop whose fractional delay is an allpass tuned so that its
// fundamental is exactly the frequency asked for). Deterministic: noise comes
// from std::mt19937 (its sequence is fixed by the standard) with a given seed.

#include <cstdint>
#include <string>
#include <vector>

#include "pitch/PitchDetector.hpp"

namespace hm::testing {

enum class Waveform { kSine, kSquare, kSawtooth };
const char* WaveformName(Waveform waveform);

// seconds of a tone of hz with all its harmonics below 0.45 x rate (a
// band-limited square or sawtooth), scaled to the given RMS level, starting at
// phase 0.
std::vector<float> SteadyTone(Waveform waveform, double hz, std::uint32_t rate, double seconds, double rms);

// Adds uniform white noise of the given RMS level.
void AddWhiteNoise(std::vector<float>& samples, double rms, std::uint32_t seed);

// The RMS level of samples[from, to).
double RmsOf(const std::vector<float>& samples, std::size_t from, std::size_t to);

struct Pluck {
  double hz = 110;            // the string's fundamental
  double decay40dB = 3;       // seconds for the string to lose 40 dB at most (see PluckedSound)
  double silenceBefore = 0.2; // seconds of silence before the pluck
  double seconds = 3;         // total length, silence included
  double peak = 0.5;          // peak level of the excitation
  std::uint32_t seed = 1;
};

struct PluckedSound {
  std::vector<float> samples;
  double decay40dB = 0;  // seconds the fundamental takes to lose 40 dB: the one asked
                         // for, or the loop's own when that is quicker (high notes)
};

// A plucked string: a delay line of N samples, the two-point average (half a
// sample), a first-order allpass of delay D at hz (0.5 <= D < 1.5) and a loss
// per pass, so that N + 0.5 + D = rate / hz exactly. Excited with one period
// of zero-mean noise.
PluckedSound PluckedString(const Pluck& pluck, std::uint32_t rate);

// A stiff string: partials at n f0 sqrt(1 + B n^2) (f0 chosen so that the
// first partial is exactly f1), each with the amplitude of a string plucked
// at pluckAt of its length (sin(n pi p) / n^2, times firstPartialGain for
// n = 1), decaying the faster the higher (partial n loses 40 dB in
// decay40dB / (1 + 0.25 (n - 1))), all below 0.45 x rate; the pluck's first
// 5 ms add white noise of attackNoise x the peak.
struct StiffPluck {
  double f1 = 110;
  double stiffness = 0;        // B
  double pluckAt = 0.2;        // of the string's length from the bridge
  double decay40dB = 3;
  double silenceBefore = 0.2;
  double seconds = 2.5;
  double peak = 0.5;
  double firstPartialGain = 1;
  double attackNoise = 0.1;
  std::uint32_t seed = 1;
};
std::vector<float> StiffString(const StiffPluck& pluck, std::uint32_t rate);

// A band-limited sawtooth whose pitch is hz x 2^(cents(t) / 1200) at t
// seconds, at the given RMS level (phase integrated sample by sample).
std::vector<float> GlidingSawtooth(double hz, double (*cents)(double), std::uint32_t rate, double seconds, double rms);

// Mains hum: mainsHz and its harmonics 2 to 5 (each half the one below), at
// the given RMS level.
std::vector<float> Hum(double mainsHz, std::uint32_t rate, double seconds, double rms);

// Pink noise (Voss-McCartney, 16 rows) of about the given RMS level.
void AddPinkNoise(std::vector<float>& samples, double rms, std::uint32_t seed);

// Runs a fresh detector over samples, chunk samples at a time, and returns
// every step's reading.
std::vector<PitchReading> DetectAll(const std::vector<float>& samples, std::uint32_t rate, std::size_t chunk = 512);

// Sounds that reach every stage of the detector, for comparing its readings
// on the two FFT implementations: tones at each end of the range and at low
// and high rates, with and without noise, a plucked string, noise alone.
struct NamedSound {
  std::string name;
  std::uint32_t rate = 48000;
  std::vector<float> samples;
};
std::vector<NamedSound> FftComparisonSounds();

// Cents from reference to hz.
double CentsOff(double hz, double reference);

// Median of values (copied); 0 for none.
double Median(std::vector<double> values);

}  // namespace hm::testing
