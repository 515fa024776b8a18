// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Band-limited level changes: each step is spread over 2 x kStepHalfWidth
// samples by a windowed-sinc step kernel instead of jumping between two
// samples, so a square wave built from them has (almost) no alias tones.
// Steps go into a ring of deltas that is summed on the way out, all in integer
// fixed point: the same steps give the same samples on every machine, whichever
// instruction set the loops below were built for.

#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/TickSchedule.hpp"

namespace hm {

// Samples a step reaches on each side of its position.
inline constexpr int kStepHalfWidth = 16;
inline constexpr int kStepTaps = 2 * kStepHalfWidth;
// Positions within a sample the kernel is tabled for (1/512 sample = 41 ns at
// 48 kHz); a step between two of them takes their taps linearly interpolated,
// in 1/65536 of the way from one to the next.
inline constexpr int kStepPhases = 512;
inline constexpr int kStepSlopeBits = 16;
// Fixed-point scale of the kernel: the taps of one phase sum to exactly 1 << 20.
inline constexpr int kStepFractionBits = 20;

// One tabled phase p: the taps of a step p / kStepPhases of a sample after a
// sample, and how much each changes up to phase p + 1 (for p = kStepPhases - 1:
// a step one whole sample later). The last tap has no slope: an interpolated
// step's last tap takes what the others leave, so it too sums to exactly 1.
// Every |slope| is below 1 << (31 - kStepSlopeBits), so slope x fraction fits
// in 32 bits.
struct alignas(64) StepPhase {
  std::int32_t taps[kStepTaps];
  std::int32_t slopes[kStepTaps];
};
// The step kernel (the same for every sample rate: the cut-off is 0.42 of the
// sample rate), generated at build time by tools/MakeStepKernel.cpp.
extern const StepPhase kStepKernel[kStepPhases];

// The two inner loops of the synthesis, built for one instruction set. Every
// set does the same integer arithmetic and gives the same samples; they differ
// only in speed.
struct StepLoops {
  const char* name;
  // Adds delta x the taps of a step fraction / 2^kStepSlopeBits of the way from
  // phase to the next phase into slots[0 ... kStepTaps - 1].
  void (*addTaps)(const StepPhase& phase, std::int32_t fraction, std::int32_t delta, std::int64_t* slots);
  // Sums count slots onto level (in 1 << kStepFractionBits units, plus one half
  // for the rounding), hands out each sum rounded and clipped to 16 bits into
  // out (when not null) and leaves the slots 0. Returns the level after the
  // last slot. The level must stay within +-2^50 (2^30 output units).
  std::int64_t (*sumOut)(std::int64_t* slots, std::size_t count, std::int64_t level, std::int16_t* out);
};
// Plain C++ for any processor.
const StepLoops& BaselineStepLoops();
// The fastest set this build has that the processor runs (AVX2 on x86-64 when
// it has it, else the baseline).
const StepLoops& FastestStepLoops();

class BandLimitedSteps {
 public:
  // Largest count one Emit may take.
  static constexpr std::size_t kMaxEmit = 1024;

  explicit BandLimitedSteps(const StepLoops& loops = FastestStepLoops());

  // Adds a level change of delta (in output sample units) at time units. The
  // step reaches back kStepHalfWidth - 1 samples before its position, so units
  // must be at least (EmittedSamples() + kStepHalfWidth - 1) x kUnitsPerSample,
  // and before (EmittedSamples() + kMaxEmit + kStepHalfWidth) x kUnitsPerSample.
  // The level (the sum of all deltas) must stay within +-2^30.
  void AddStep(std::uint64_t units, std::int32_t delta);

  // The next count (<= kMaxEmit) samples, clipped to 16 bits; out may be null
  // (the samples are dropped).
  void Emit(std::int16_t* out, std::size_t count);
  std::uint64_t EmittedSamples() const { return emitted_; }

 private:
  static constexpr std::size_t kRingSize = 2048;  // >= kMaxEmit + 2 x kStepHalfWidth, a power of two

  void AddWrappedTaps(const StepPhase& phase, std::int32_t fraction, std::int32_t delta, std::size_t at);

  decltype(StepLoops::addTaps) addTaps_;
  decltype(StepLoops::sumOut) sumOut_;
  // Slot n & (kRingSize - 1) holds the change of level at sample n, in
  // 1 << kStepFractionBits units, until sample n is emitted.
  alignas(64) std::array<std::int64_t, kRingSize> ring_{};
  // The level after the last emitted sample plus one half (for the rounding),
  // in 1 << kStepFractionBits units.
  std::int64_t level_ = std::int64_t{1} << (kStepFractionBits - 1);
  std::uint64_t emitted_ = 0;
};

}  // namespace hm
