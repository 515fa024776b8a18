#include "sound/BandLimitedSteps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hm {
namespace {

constexpr double kCutoff = 0.42;      // of the sample rate: the harmonics below ~20 kHz at 48 kHz pass
constexpr double kKaiserBeta = 8.0;   // side lobes near -80 dB
constexpr double kPi = 3.14159265358979323846;

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The windowed-sinc impulse at x samples from the step.
double Impulse(double x) {
  const double u = x / kStepHalfWidth;
  if (u <= -1.0 || u >= 1.0) return 0.0;
  const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / BesselI0(kKaiserBeta);
  const double arg = 2.0 * kCutoff * x;
  const double sinc = arg == 0.0 ? 1.0 : std::sin(kPi * arg) / (kPi * arg);
  return 2.0 * kCutoff * sinc * window;
}

StepKernel MakeKernel() {
  // The step response on a grid of 1/kStepPhases sample across the kernel,
  // by the midpoint rule, normalised to end at exactly 1.
  constexpr int kGrid = kStepTaps * kStepPhases;
  std::vector<double> step(kGrid + 1, 0.0);
  for (int i = 0; i < kGrid; ++i)
    step[i + 1] = step[i] + Impulse(-kStepHalfWidth + (i + 0.5) / kStepPhases);
  const double total = step[kGrid];
  constexpr double kOne = double(1 << kStepFractionBits);
  std::vector<std::int64_t> fixed(kGrid + 1);
  for (int i = 0; i <= kGrid; ++i) fixed[i] = std::llround(step[i] / total * kOne);

  // A step p / kStepPhases of a sample after sample n touches the samples
  // n - kStepHalfWidth + 1 ... n + kStepHalfWidth; tap j is how much the step
  // response grows from one of them to the next. The last tap takes what is
  // left, so each phase sums to exactly 1 and the summed level never creeps.
  StepKernel kernel;
  for (int p = 0; p <= kStepPhases; ++p) {
    for (int j = 0; j < kStepTaps; ++j) {
      const int low = std::max(0, j * kStepPhases - p);
      const std::int64_t high = j + 1 < kStepTaps ? fixed[(j + 1) * kStepPhases - p] : std::int64_t{1} << kStepFractionBits;
      kernel.taps[p][j] = static_cast<std::int32_t>(high - fixed[low]);
    }
  }
  return kernel;
}

}  // namespace

const StepKernel& SharedStepKernel() {
  static const StepKernel kernel = MakeKernel();
  return kernel;
}

BandLimitedSteps::BandLimitedSteps() : kernel_(SharedStepKernel()) {}

void BandLimitedSteps::AddStep(std::uint64_t units, std::int32_t delta) {
  if (delta == 0) return;
  constexpr int kFractionBits = 16;
  const std::uint64_t sample = units / kUnitsPerSample;
  // Position within the sample in 1 / (kStepPhases x 65536) steps.
  const std::uint64_t position = (units % kUnitsPerSample) * (std::uint64_t{kStepPhases} << kFractionBits) / kUnitsPerSample;
  const std::array<std::int32_t, kStepTaps>& before = kernel_.taps[position >> kFractionBits];
  const std::array<std::int32_t, kStepTaps>& after = kernel_.taps[(position >> kFractionBits) + 1];
  const auto fraction = static_cast<std::int64_t>(position & ((1u << kFractionBits) - 1));
  const std::uint64_t first = sample - (kStepHalfWidth - 1);
  std::int64_t sum = 0;
  for (int j = 0; j + 1 < kStepTaps; ++j) {
    const std::int64_t tap = before[j] + (((after[j] - before[j]) * fraction) >> kFractionBits);
    sum += tap;
    ring_[(first + j) & (kRingSize - 1)] += delta * tap;
  }
  // The last tap makes the sum exactly 1, so the level never creeps.
  ring_[(first + kStepTaps - 1) & (kRingSize - 1)] += delta * ((std::int64_t{1} << kStepFractionBits) - sum);
}

void BandLimitedSteps::Emit(std::int16_t* out, std::size_t count) {
  constexpr std::int64_t kHalf = std::int64_t{1} << (kStepFractionBits - 1);
  for (std::size_t i = 0; i < count; ++i) {
    std::int64_t& slot = ring_[(emitted_ + i) & (kRingSize - 1)];
    level_ += slot;
    slot = 0;
    if (out) {
      const std::int64_t value = (level_ + kHalf) >> kStepFractionBits;
      out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                                  std::numeric_limits<std::int16_t>::max()));
    }
  }
  emitted_ += count;
}

}  // namespace hm
