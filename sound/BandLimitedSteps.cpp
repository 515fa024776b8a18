// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/BandLimitedSteps.hpp"

#include <algorithm>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HM_STEP_LOOPS_AVX2 1
#include <immintrin.h>
#endif

namespace hm {
namespace {

constexpr std::int32_t kOne = std::int32_t{1} << kStepFractionBits;

std::int16_t Clip16(std::int32_t value) {
  return static_cast<std::int16_t>(
      std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The sample of a biased level: its whole part. Within +-2^50 the whole part
// is bits 20-51, which a logical shift and a truncation to 32 bits keep.
std::int32_t Whole(std::int64_t level) {
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(level) >> kStepFractionBits);
}

// One fixed-length loop the compiler vectorises for whatever instruction set
// the function it is inlined into is built for.
inline void AddTapsLoop(const StepPhase& phase, std::int32_t fraction, std::int32_t delta, std::int64_t* slots) {
  std::int32_t sum = 0;
  for (int j = 0; j < kStepTaps; ++j) {
    const std::int32_t tap = phase.taps[j] + ((phase.slopes[j] * fraction) >> kStepSlopeBits);
    sum += tap;
    slots[j] += std::int64_t{delta} * tap;
  }
  // The last tap (which has no slope) takes what the others leave.
  slots[kStepTaps - 1] += std::int64_t{delta} * (kOne - sum);
}

// The running sum is one add a sample; the conversion after it is left to the
// compiler's vectoriser.
inline std::int64_t RunningSum(std::int64_t* slots, std::size_t count, std::int64_t level) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < count; ++i) {
    level += slots[i];
    slots[i] = level;
  }
  return level;
}

void AddTapsBaseline(const StepPhase& phase, std::int32_t fraction, std::int32_t delta, std::int64_t* slots) {
  AddTapsLoop(phase, fraction, delta, slots);
}

using AddTapsFunction = void (*)(const StepPhase&, std::int32_t, std::int32_t, std::int64_t*);

// A step whose taps run past the ring's end: into a scratch array, then
// folded in. Apart from the loops, so that it costs the common case nothing.
template <AddTapsFunction AddTaps>
__attribute__((noinline)) void AddWrappedTaps(std::int64_t* ring, const StepPhase& phase, std::int32_t fraction,
                                              std::int32_t delta, std::size_t at) {
  std::int64_t slots[kStepTaps] = {};
  AddTaps(phase, fraction, delta, slots);
  for (std::size_t j = 0; j < kStepTaps; ++j) ring[(at + j) & (kStepRingSize - 1)] += slots[j];
}

// The steps of a steady wave's edges, with its state in registers and the
// time of each edge split by additions. Inlined into each instruction set's
// function, so that its AddTaps is inlined too.
template <AddTapsFunction AddTaps>
__attribute__((always_inline)) inline std::uint64_t SquareEdgesLoop(std::int64_t* ring, SquareWave& wave,
                                                                     std::uint64_t endUnits) {
  std::uint64_t edge = wave.nextEdge;
  if (edge >= endUnits) return 0;
  StepTime time = wave.nextTime;
  bool rising = wave.rising;
  std::uint64_t last;
  do {
    const StepPhase& phase = kStepKernel[time.position >> kStepSlopeBits];
    const auto fraction = static_cast<std::int32_t>(time.position & ((1u << kStepSlopeBits) - 1));
    const std::int32_t delta = rising ? wave.rise : -wave.rise;
    const std::size_t at = (time.sample - (kStepHalfWidth - 1)) & (kStepRingSize - 1);
    if (at + kStepTaps <= kStepRingSize) [[likely]]
      AddTaps(phase, fraction, delta, ring + at);
    else
      AddWrappedTaps<AddTaps>(ring, phase, fraction, delta, at);
    last = edge;
    edge += rising ? wave.highUnits : wave.lowUnits;
    time.Advance(rising ? wave.highStride : wave.lowStride);
    rising = !rising;
  } while (edge < endUnits);
  wave.nextEdge = edge;
  wave.nextTime = time;
  wave.rising = rising;
  return last;
}

__attribute__((flatten)) std::uint64_t AddSquareEdgesBaseline(std::int64_t* ring, SquareWave& wave, std::uint64_t endUnits) {
  return SquareEdgesLoop<AddTapsBaseline>(ring, wave, endUnits);
}

std::int64_t SumOutBaseline(std::int64_t* slots, std::size_t count, std::int64_t level, std::int16_t* out) {
  level = RunningSum(slots, count, level);
  if (out)
    for (std::size_t i = 0; i < count; ++i) out[i] = Clip16(Whole(slots[i]));
  std::fill(slots, slots + count, 0);
  return level;
}

constexpr StepLoops kBaseline{"baseline", AddTapsBaseline, SumOutBaseline, AddSquareEdgesBaseline};

#ifdef HM_STEP_LOOPS_AVX2
// Adds delta x four taps (sign-extended to 64 bits) to four slots.
__attribute__((target("avx2"))) inline void AddProducts(std::int64_t* slots, __m128i taps, __m256i delta) {
  auto* at = reinterpret_cast<__m256i*>(slots);
  const __m256i products = _mm256_mul_epi32(_mm256_cvtepi32_epi64(taps), delta);
  _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), products));
}

// Eight taps at a time; the last tap's share is added to its lane before the
// products, so no tap needs a second pass.
__attribute__((target("avx2"))) void AddTapsAvx2(const StepPhase& phase, std::int32_t fraction, std::int32_t delta,
                                                 std::int64_t* slots) {
  constexpr int kVectors = kStepTaps / 8;
  const __m256i f = _mm256_set1_epi32(fraction);
  __m256i taps[kVectors];
  __m256i sum = _mm256_setzero_si256();
  for (int k = 0; k < kVectors; ++k) {
    const __m256i base = _mm256_load_si256(reinterpret_cast<const __m256i*>(phase.taps) + k);
    const __m256i slope = _mm256_load_si256(reinterpret_cast<const __m256i*>(phase.slopes) + k);
    taps[k] = _mm256_add_epi32(base, _mm256_srai_epi32(_mm256_mullo_epi32(slope, f), kStepSlopeBits));
    sum = _mm256_add_epi32(sum, taps[k]);
  }
  __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4E));
  total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xB1));  // the sum in every lane
  const __m256i rest = _mm256_sub_epi32(_mm256_set1_epi32(kOne), _mm256_set_m128i(total, total));
  taps[kVectors - 1] = _mm256_add_epi32(taps[kVectors - 1], _mm256_blend_epi32(_mm256_setzero_si256(), rest, 0x80));
  const __m256i d = _mm256_set1_epi32(delta);  // mul_epi32 reads the low half of each 64-bit lane
  for (int k = 0; k < kVectors; ++k) {
    AddProducts(slots + 8 * k, _mm256_castsi256_si128(taps[k]), d);
    AddProducts(slots + 8 * k + 4, _mm256_extracti128_si256(taps[k], 1), d);
  }
}

// The running sum of four slots x onto carry (the level before them, in every
// lane); carry becomes the level after them.
__attribute__((target("avx2"))) inline __m256i SumFour(__m256i x, __m256i& carry) {
  x = _mm256_add_epi64(x, _mm256_slli_si256(x, 8));  // a, a+b, c, c+d
  x = _mm256_add_epi64(x, _mm256_blend_epi32(_mm256_setzero_si256(), _mm256_permute4x64_epi64(x, 0x55), 0xF0));
  x = _mm256_add_epi64(x, carry);
  carry = _mm256_permute4x64_epi64(x, 0xFF);
  return x;
}

// Each 64-bit lane's bits 20-51 (the whole part of a level) into its low 32
// bits, and those to dwords 0 and 1 of each 128-bit half.
__attribute__((target("avx2"))) inline __m256i WholeParts(__m256i levels) {
  return _mm256_shuffle_epi32(_mm256_srli_epi64(levels, kStepFractionBits), 0x88);
}

// Sixteen samples at a time: the running sum four lanes wide, the whole parts
// gathered and clipped to 16 bits by one saturating pack. Sixteen slots
// without a change (a steady level between the edges of a low note, or
// silence) are one store of the level.
__attribute__((target("avx2"))) std::int64_t SumOutAvx2(std::int64_t* slots, std::size_t count, std::int64_t level,
                                                        std::int16_t* out) {
  if (!out) {
    level = RunningSum(slots, count, level);
    std::fill(slots, slots + count, 0);
    return level;
  }
  // packs leaves the dword pairs in the order a01 b01 c01 d01 a23 b23 c23 d23.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i zero = _mm256_setzero_si256();
  __m256i carry = _mm256_set1_epi64x(level);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    auto* at = reinterpret_cast<__m256i*>(slots + i);
    auto* to = reinterpret_cast<__m256i*>(out + i);
    const __m256i x0 = _mm256_loadu_si256(at), x1 = _mm256_loadu_si256(at + 1);
    const __m256i x2 = _mm256_loadu_si256(at + 2), x3 = _mm256_loadu_si256(at + 3);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(x0, x1), _mm256_or_si256(x2, x3));
    if (_mm256_testz_si256(any, any)) {
      const __m256i whole = WholeParts(carry);
      _mm256_storeu_si256(to, _mm256_packs_epi32(whole, whole));
      continue;
    }
    const __m256i a = WholeParts(SumFour(x0, carry)), b = WholeParts(SumFour(x1, carry));
    const __m256i c = WholeParts(SumFour(x2, carry)), d = WholeParts(SumFour(x3, carry));
    const __m256i packed = _mm256_packs_epi32(_mm256_blend_epi32(a, b, 0xCC), _mm256_blend_epi32(c, d, 0xCC));
    _mm256_storeu_si256(to, _mm256_permutevar8x32_epi32(packed, order));
    for (int k = 0; k < 4; ++k) _mm256_storeu_si256(at + k, zero);
  }
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m256i*>(slots + i);
    const __m256i whole = _mm256_permute4x64_epi64(WholeParts(SumFour(_mm256_loadu_si256(at), carry)), 0x08);
    const __m128i packed = _mm256_castsi256_si128(whole);  // dwords 0, 1, 4, 5 now at 0-3
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(packed, packed));
    _mm256_storeu_si256(at, zero);
  }
  level = _mm256_extract_epi64(carry, 0);
  for (; i < count; ++i) {
    level += slots[i];
    slots[i] = 0;
    out[i] = Clip16(Whole(level));
  }
  return level;
}

__attribute__((target("avx2"), flatten)) std::uint64_t AddSquareEdgesAvx2(std::int64_t* ring, SquareWave& wave,
                                                                 std::uint64_t endUnits) {
  return SquareEdgesLoop<AddTapsAvx2>(ring, wave, endUnits);
}

constexpr StepLoops kAvx2{"avx2", AddTapsAvx2, SumOutAvx2, AddSquareEdgesAvx2};
#endif

}  // namespace

const StepLoops& BaselineStepLoops() { return kBaseline; }

const StepLoops& FastestStepLoops() {
#ifdef HM_STEP_LOOPS_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return kAvx2;
#endif
  return kBaseline;
}

BandLimitedSteps::BandLimitedSteps(const StepLoops& loops)
    : addTaps_(loops.addTaps), sumOut_(loops.sumOut), addSquareEdges_(loops.addSquareEdges) {}

// Apart from AddStep, so that its rare scratch array costs the common case nothing.
__attribute__((noinline)) void BandLimitedSteps::AddWrappedTaps(const StepPhase& phase, std::int32_t fraction, std::int32_t delta, std::size_t at) {
  std::int64_t slots[kStepTaps] = {};
  addTaps_(phase, fraction, delta, slots);
  for (std::size_t j = 0; j < kStepTaps; ++j) ring_[(at + j) & (kRingSize - 1)] += slots[j];
}

void BandLimitedSteps::Emit(std::int16_t* out, std::size_t count) {
  const std::size_t at = emitted_ & (kRingSize - 1);
  const std::size_t first = std::min(count, kRingSize - at);
  level_ = sumOut_(&ring_[at], first, level_, out);
  if (first < count) level_ = sumOut_(&ring_[0], count - first, level_, out ? out + first : nullptr);
  emitted_ += count;
}

}  // namespace hm
