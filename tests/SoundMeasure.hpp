// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading sound back: where the notes of a sample stream are, and their pitch.

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace hm::test {

struct Sounding {
  std::size_t first = 0, last = 0;  // first and last sample above the threshold
};

// The stretches of sound, split where the samples stay under threshold for
// longer than gap samples.
inline std::vector<Sounding> Soundings(const std::vector<std::int16_t>& samples, int threshold, std::size_t gap) {
  std::vector<Sounding> found;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(int{samples[i]}) < threshold) continue;
    if (found.empty() || i - found.back().last > gap) found.push_back({i, i});
    found.back().last = i;
  }
  return found;
}

// Frequency in Hz from the rising zero crossings (interpolated between samples)
// of samples [from, to).
inline double MeasureHz(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to, std::uint32_t rate) {
  double first = -1, last = -1;
  int periods = -1;
  for (std::size_t i = from; i + 1 < to; ++i) {
    if (s[i] < 0 && s[i + 1] >= 0) {
      const double t = double(i) + double(-s[i]) / double(s[i + 1] - s[i]);
      if (first < 0) first = t;
      last = t;
      ++periods;
    }
  }
  return periods * double(rate) / (last - first);
}

// The frequency over a whole sounding.
inline double MeasureHz(const std::vector<std::int16_t>& s, const Sounding& sounding, std::uint32_t rate) {
  return MeasureHz(s, sounding.first, sounding.last + 1, rate);
}

}  // namespace hm::test
