// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listening screen's history: the readings of the last kSteps reading
// steps (4 s at 100 steps a second), one column each, the newest last, so a
// player sees whether the string settles, drifts or beats. A step with
// nothing steady heard is a gap.

#include <array>
#include <cstddef>
#include <optional>

namespace hm {

class ListenHistory {
 public:
  static constexpr std::size_t kSteps = 400;

  void Add(std::optional<double> cents);
  void Clear() { count_ = 0; }
  std::size_t Size() const { return count_; }
  // Reading i, 0 the oldest kept, Size() - 1 the newest.
  std::optional<double> At(std::size_t i) const { return readings_[(next_ + kSteps - count_ + i) % kSteps]; }

 private:
  std::array<std::optional<double>, kSteps> readings_{};
  std::size_t next_ = 0;  // where the next reading goes
  std::size_t count_ = 0;
};

}  // namespace hm
