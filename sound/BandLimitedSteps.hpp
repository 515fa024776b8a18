#pragma once
// Band-limited level changes: each step is spread over 2 x kStepHalfWidth
// samples by a windowed-sinc step kernel instead of jumping between two
// samples, so a square wave built from them has (almost) no alias tones.
// Steps go into a ring of deltas that is summed on the way out, all in integer
// fixed point: the same steps give the same samples on every machine.

#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/TickSchedule.hpp"

namespace hm {

// Samples a step reaches on each side of its position.
inline constexpr int kStepHalfWidth = 16;
inline constexpr int kStepTaps = 2 * kStepHalfWidth;
// Positions within a sample the kernel is tabled for (1/512 sample = 41 ns at
// 48 kHz); a step between two of them takes their taps linearly interpolated.
inline constexpr int kStepPhases = 512;
// Fixed-point scale of the kernel: the taps of one phase sum to exactly 1 << 20.
inline constexpr int kStepFractionBits = 20;

// The step kernel, tap by tap for every phase, and once more for a step one
// whole sample later (for the interpolation); the same for every sample rate
// (the cut-off is 0.42 of the sample rate).
struct StepKernel {
  std::array<std::array<std::int32_t, kStepTaps>, kStepPhases + 1> taps{};
};
// The one kernel table, computed on first use and never changed afterwards.
const StepKernel& SharedStepKernel();

class BandLimitedSteps {
 public:
  // Largest count one Emit may take.
  static constexpr std::size_t kMaxEmit = 1024;

  BandLimitedSteps();

  // Adds a level change of delta (in output sample units) at time units. The
  // step reaches back kStepHalfWidth - 1 samples before its position, so units
  // must be at least (EmittedSamples() + kStepHalfWidth - 1) x kUnitsPerSample,
  // and before (EmittedSamples() + kMaxEmit + kStepHalfWidth) x kUnitsPerSample.
  void AddStep(std::uint64_t units, std::int32_t delta);

  // The next count (<= kMaxEmit) samples, clipped to 16 bits; out may be null
  // (the samples are dropped).
  void Emit(std::int16_t* out, std::size_t count);
  std::uint64_t EmittedSamples() const { return emitted_; }

 private:
  static constexpr std::size_t kRingSize = 2048;  // >= kMaxEmit + 2 x kStepHalfWidth, a power of two
  const StepKernel& kernel_;
  std::array<std::int64_t, kRingSize> ring_{};
  std::int64_t level_ = 0;  // sum of all deltas emitted so far, in 1 << kStepFractionBits units
  std::uint64_t emitted_ = 0;
};

}  // namespace hm
