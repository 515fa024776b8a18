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

// Slots of the ring of level changes (>= BandLimitedSteps::kMaxEmit + 2 x
// kStepHalfWidth, a power of two).
inline constexpr std::size_t kStepRingSize = 2048;

struct SquareWave;

// The inner loops of the synthesis, built for one instruction set. Every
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
  // Adds the wave's edges before endUnits into the ring (kStepRingSize slots,
  // slot n & (kStepRingSize - 1) for sample n) and moves the wave on past them.
  // Returns the units of the last edge added, 0 when none.
  std::uint64_t (*addSquareEdges)(std::int64_t* ring, SquareWave& wave, std::uint64_t endUnits);
};
// Plain C++ for any processor.
const StepLoops& BaselineStepLoops();
// The fastest set this build has that the processor runs (AVX2 on x86-64 when
// it has it, else the baseline).
const StepLoops& FastestStepLoops();

// A time in units split the way a step needs it: the sample it falls in and
// where within that sample, in 1 / (kStepPhases x 2^kStepSlopeBits) of a
// sample, rounded down (the remainder kept in units / kUnitsPerSample). A
// steady wave's edges advance it by fixed strides with additions only, where
// splitting every edge's time afresh would take three divisions.
struct StepTime {
  static constexpr std::uint32_t kPositions = std::uint32_t{kStepPhases} << kStepSlopeBits;

  std::uint64_t sample = 0;
  std::uint32_t position = 0;   // < kPositions
  std::uint32_t remainder = 0;  // < kUnitsPerSample

  static StepTime FromUnits(std::uint64_t units) {
    const std::uint64_t scaled = (units % kUnitsPerSample) * kPositions;
    return {units / kUnitsPerSample, static_cast<std::uint32_t>(scaled / kUnitsPerSample),
            static_cast<std::uint32_t>(scaled % kUnitsPerSample)};
  }
  // Moves on by a stride made with FromUnits: the same as FromUnits of the sum.
  void Advance(const StepTime& stride) {
    sample += stride.sample;
    position += stride.position;
    remainder += stride.remainder;
    if (remainder >= kUnitsPerSample) {
      remainder -= static_cast<std::uint32_t>(kUnitsPerSample);
      ++position;
    }
    if (position >= kPositions) {
      position -= kPositions;
      ++sample;
    }
  }
};

// A steady square wave: edges rising and falling in turn, each a fixed number
// of units after the one before, each rising edge changing the level by rise
// and each falling one by -rise.
struct SquareWave {
  std::uint64_t nextEdge = 0;  // units
  StepTime nextTime;           // the same, split
  bool rising = false;         // the next edge rises
  std::int32_t rise = 0;
  std::uint64_t highUnits = 0;  // the half after a rising edge
  std::uint64_t lowUnits = 0;   // the half after a falling edge
  StepTime highStride;          // the same, split
  StepTime lowStride;
};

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
  void AddStep(std::uint64_t units, std::int32_t delta) { AddStep(StepTime::FromUnits(units), delta); }
  void AddStep(const StepTime& time, std::int32_t delta);
  // The steps of the wave's edges before endUnits (under the same bounds as
  // AddStep); the wave moves on past them. Returns the units of the last, 0
  // when none was due.
  std::uint64_t AddSquareEdges(SquareWave& wave, std::uint64_t endUnits) {
    return addSquareEdges_(ring_.data(), wave, endUnits);
  }

  // The next count (<= kMaxEmit) samples, clipped to 16 bits; out may be null
  // (the samples are dropped).
  void Emit(std::int16_t* out, std::size_t count);
  std::uint64_t EmittedSamples() const { return emitted_; }

 private:
  static constexpr std::size_t kRingSize = kStepRingSize;

  void AddWrappedTaps(const StepPhase& phase, std::int32_t fraction, std::int32_t delta, std::size_t at);

  decltype(StepLoops::addTaps) addTaps_;
  decltype(StepLoops::sumOut) sumOut_;
  decltype(StepLoops::addSquareEdges) addSquareEdges_;
  // Slot n & (kRingSize - 1) holds the change of level at sample n, in
  // 1 << kStepFractionBits units, until sample n is emitted.
  alignas(64) std::array<std::int64_t, kRingSize> ring_{};
  // The level after the last emitted sample plus one half (for the rounding),
  // in 1 << kStepFractionBits units.
  std::int64_t level_ = std::int64_t{1} << (kStepFractionBits - 1);
  std::uint64_t emitted_ = 0;
};

inline void BandLimitedSteps::AddStep(const StepTime& time, std::int32_t delta) {
  if (delta == 0) return;
  const StepPhase& phase = kStepKernel[time.position >> kStepSlopeBits];
  const auto fraction = static_cast<std::int32_t>(time.position & ((1u << kStepSlopeBits) - 1));
  const std::size_t at = (time.sample - (kStepHalfWidth - 1)) & (kRingSize - 1);
  if (at + kStepTaps <= kRingSize) [[likely]]
    addTaps_(phase, fraction, delta, &ring_[at]);
  else
    AddWrappedTaps(phase, fraction, delta, at);
}

}  // namespace hm
