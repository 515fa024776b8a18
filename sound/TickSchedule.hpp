// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the fast time-base ticks fall in a sample stream of R samples a second.
//
// Time is an integer count of units of 1 / (1,193,180 x R) s: a sample is
// 1,193,180 units, a period of the tone clock is R units and a tick 2048 x R
// units. Every tick position and every square-wave edge is therefore an exact
// integer, and tick k after a fast start at S falls at S + k x 2048 x R units,
// computed afresh each time (nothing accumulates, nothing drifts). At 48 kHz a
// 64-bit count lasts more than ten years.

#include <cstdint>

#include "sound/ToneDevice.hpp"

namespace hm {

inline constexpr std::uint64_t kUnitsPerSample = kToneClockHz;
inline constexpr std::uint64_t kNever = UINT64_MAX;

// A pure divider: it only says where the next tick is and counts the ticks taken.
class TickSchedule {
 public:
  // sampleRate in Hz (1 and up).
  explicit TickSchedule(std::uint32_t sampleRate) : periodUnits_(std::uint64_t{kClocksPerTick} * sampleRate) {}

  // Fast rate from nowUnits on: the first tick one tick period later.
  void Start(std::uint64_t nowUnits) {
    startUnits_ = nowUnits;
    ticksTaken_ = 0;
    running_ = true;
  }
  void Stop() { running_ = false; }
  bool Running() const { return running_; }

  // Position of the next tick in units; kNever when stopped.
  std::uint64_t NextTickUnits() const {
    return running_ ? startUnits_ + (ticksTaken_ + 1) * periodUnits_ : kNever;
  }
  // The tick at NextTickUnits() has been run.
  void TakeTick() { ++ticksTaken_; }

 private:
  std::uint64_t periodUnits_;
  std::uint64_t startUnits_ = 0;
  std::uint64_t ticksTaken_ = 0;
  bool running_ = false;
};

}  // namespace hm
