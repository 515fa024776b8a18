// SPDX-License-Identifier: GPL-2.0-or-later
// The tick engine and the band-limited square: tick positions, exactness over
// buffer sizes, pitch, silence and clicks, all measured on rendered samples.
#include "sound/SoundEngine.hpp"
#include "tests/SoundMeasure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace hm {
namespace {

constexpr int kOff = -1;   // speaker off
constexpr int kStop = -2;  // fast ticks stop

// Plays a fixed list of tone-generator changes, each on its tick.
class ScriptedTicks : public TickHandler {
 public:
  struct Step {
    std::uint64_t tick;
    int divisor;  // or kOff, kStop
  };
  ScriptedTicks(SoundEngine& engine, std::vector<Step> steps) : engine_(engine), steps_(std::move(steps)) {}
  void OnTimeBaseTick() override {
    ++ticks_;
    for (const Step& s : steps_) {
      if (s.tick != ticks_) continue;
      if (s.divisor == kOff) engine_.SpeakerOff();
      else if (s.divisor == kStop) engine_.StopFastTicks();
      else engine_.SoundDivisor(static_cast<std::uint16_t>(s.divisor));
    }
  }

 private:
  SoundEngine& engine_;
  std::vector<Step> steps_;
  std::uint64_t ticks_ = 0;
};

// Renders frames samples in chunks of the given sizes, taken in turn.
std::vector<std::int16_t> RenderChunked(SoundEngine& engine, std::size_t frames, const std::vector<std::size_t>& chunks) {
  std::vector<std::int16_t> out(frames);
  std::size_t done = 0;
  for (std::size_t i = 0; done < frames; ++i) {
    const std::size_t n = std::min(chunks[i % chunks.size()], frames - done);
    engine.Render(out.data() + done, n);
    done += n;
  }
  return out;
}

// Renders a script from a fast start right after construction.
std::vector<std::int16_t> RenderScript(const SoundSettings& settings, const std::vector<ScriptedTicks::Step>& steps,
                                       std::size_t frames, const std::vector<std::size_t>& chunks = {512}) {
  SoundEngine engine(settings);
  ScriptedTicks script(engine, steps);
  engine.StartFastTicks(script);
  return RenderChunked(engine, frames, chunks);
}

std::uint64_t Fnv1a(const std::vector<std::int16_t>& samples) {
  std::uint64_t hash = 1469598103934665603ull;
  for (std::int16_t s : samples) {
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> shift);
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

using test::MeasureHz;

const std::vector<ScriptedTicks::Step> kMelody = {
    {1, 1807}, {60, 150}, {90, 36}, {100, 9000}, {130, 9000}, {131, 2410}, {170, kOff}, {180, 4017}, {200, kStop}};
constexpr std::size_t kMelodyFrames = 20000;

TEST(SynthTest, TickPositionsAreExactOverHoursAtEveryRate) {
  struct Case {
    std::uint32_t rate;
    std::uint64_t seconds;
  };
  for (const Case c : {Case{48000, 3600}, Case{44100, 1800}, Case{96000, 600}, Case{8000, 4 * 3600}, Case{22050, 7200}}) {
    SCOPED_TRACE(c.rate);
    SoundEngine engine(SoundSettings{c.rate, 25, 0});
    struct Recorder : TickHandler {
      SoundEngine* engine;
      std::uint64_t start;
      std::uint64_t k = 0, wrong = 0, outside = 0;
      void OnTimeBaseTick() override {
        ++k;
        const std::uint64_t expected = start + k * 2048 * std::uint64_t{engine->SampleRate()};
        if (engine->NowUnits() != expected) ++wrong;
        // The tick falls within the samples being rendered (plus the lookahead).
        const std::uint64_t sample = expected / kUnitsPerSample;
        if (sample < engine->RenderedSamples() + SoundEngine::kLookaheadSamples ||
            sample >= engine->RenderedSamples() + SoundEngine::kLookaheadSamples + 4096)
          ++outside;
      }
    } recorder;
    recorder.engine = &engine;
    recorder.start = engine.NowUnits();
    engine.StartFastTicks(recorder);
    const std::uint64_t frames = c.seconds * c.rate;
    for (std::uint64_t done = 0; done < frames; done += 4096) engine.Render(nullptr, std::min<std::uint64_t>(4096, frames - done));
    const std::uint64_t rendered = engine.RenderedSamples();
    ASSERT_EQ(rendered, frames);
    EXPECT_EQ(recorder.wrong, 0u);
    EXPECT_EQ(recorder.outside, 0u);
    // Every tick before the end of the lookahead has run, and no other:
    // k x 2048 x R < rendered x 1,193,180.
    EXPECT_EQ(engine.TickCount(), (rendered * kToneClockHz - 1) / (2048ull * c.rate));
    // 582.6 ticks a second, exactly 1,193,180 / 2048, with no drift: the
    // events handled span exactly the samples rendered since the fast start.
    EXPECT_EQ(engine.TickCount(), c.seconds * kToneClockHz / 2048);
  }
}

TEST(SynthTest, SamplesAreIdenticalWhateverTheChunkSizes) {
  const SoundSettings settings;
  const std::vector<std::int16_t> reference = RenderScript(settings, kMelody, kMelodyFrames, {1024});
  const std::vector<std::vector<std::size_t>> patterns = {{1}, {7}, {64}, {511}, {512}, {4096}, {1, 1000, 3, 97, 512, 2048}};
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(pattern.front());
    EXPECT_EQ(RenderScript(settings, kMelody, kMelodyFrames, pattern), reference);
  }
  // The exact samples: any change to the synthesis shows here.
  EXPECT_EQ(Fnv1a(reference), 9842521287929046153u);
}

TEST(SynthTest, PitchMeasuredFromTheSamples) {
  struct Case {
    std::uint16_t divisor;
    std::uint32_t rate;
  };
  for (const Case c : {Case{1807, 48000}, Case{1807, 44100}, Case{7231, 48000}, Case{150, 48000}, Case{2711, 22050}}) {
    SCOPED_TRACE(testing::Message() << c.divisor << " at " << c.rate);
    const std::size_t frames = c.rate * 3;
    const auto samples = RenderScript(SoundSettings{c.rate}, {{1, c.divisor}}, frames);
    const double expected = double(kToneClockHz) / c.divisor;
    EXPECT_NEAR(MeasureHz(samples, c.rate / 10, frames, c.rate), expected, 0.01);
  }
}

TEST(SynthTest, RestsAndTheSpeakerOffAreSilent) {
  for (int divisor : {36, 20, 1, 0}) {
    SCOPED_TRACE(divisor);
    const auto samples = RenderScript(SoundSettings{}, {{1, divisor}, {50, 36}}, 20000);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
  }
  // After a tone stops (by rest or speaker off), once the fade and the kernel
  // are over, the output is exactly 0 again.
  for (int stop : {36, kOff}) {
    SCOPED_TRACE(stop);
    const auto samples = RenderScript(SoundSettings{}, {{1, 1807}, {100, stop}}, 20000);
    const std::size_t quiet = 100 * 48000 * 2048ull / kToneClockHz + 96 + 2 * kStepHalfWidth + 1;
    EXPECT_NE(samples[quiet - 200], 0);
    EXPECT_TRUE(std::all_of(samples.begin() + static_cast<long>(quiet), samples.end(), [](std::int16_t s) { return s == 0; }));
  }
}

TEST(SynthTest, ANoteStartsAtItsTicksFractionalSamplePosition) {
  for (std::uint32_t rate : {48000u, 44100u, 8000u}) {
    for (std::uint64_t tick : {1u, 7u, 1000u}) {
      SCOPED_TRACE(testing::Message() << "tick " << tick << " at " << rate);
      // Without the ramp the first edge is a whole step: the samples after its
      // position are over half of it, those before are under.
      const SoundSettings settings{rate, 100, 0};
      const auto samples = RenderScript(settings, {{tick, 7231}}, rate * 2);
      const std::uint64_t position = SoundEngine::kLookaheadSamples * kUnitsPerSample + tick * 2048 * rate;
      const std::size_t firstAfter = (position + kUnitsPerSample - 1) / kUnitsPerSample;
      const int half = kFullScaleAmplitude / 2;
      const auto firstOver = std::find_if(samples.begin(), samples.end(), [&](std::int16_t s) { return s > half; });
      EXPECT_EQ(firstOver - samples.begin(), static_cast<long>(firstAfter));
      EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + static_cast<long>(firstAfter) - kStepHalfWidth,
                              [](std::int16_t s) { return s == 0; }));
    }
  }
}

TEST(SynthTest, StartingAndStoppingDoNotClick) {
  // A very low note (18.2 Hz): the start and the stop both fall inside a half
  // period of 27 ms, so only the ramps change the level there.
  auto biggestJump = [](const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int jump = 0;
    for (std::size_t i = from; i + 1 < to; ++i) jump = std::max(jump, std::abs(s[i + 1] - s[i]));
    return jump;
  };
  const std::size_t start = SoundEngine::kLookaheadSamples + 2048 * 48000 / kToneClockHz;
  const std::size_t stop = SoundEngine::kLookaheadSamples + 8 * 2048 * 48000ull / kToneClockHz;
  const auto ramped = RenderScript(SoundSettings{48000, 100}, {{1, 65535}, {8, kOff}}, 3000);
  const auto abrupt = RenderScript(SoundSettings{48000, 100, 0}, {{1, 65535}, {8, kOff}}, 3000);
  EXPECT_LT(biggestJump(ramped, start - 20, start + 100), kFullScaleAmplitude / 40);
  EXPECT_LT(biggestJump(ramped, stop - 20, stop + 100), kFullScaleAmplitude / 40);
  EXPECT_GT(biggestJump(abrupt, start - 20, start + 100), kFullScaleAmplitude / 4);
  EXPECT_GT(biggestJump(abrupt, stop - 20, stop + 100), kFullScaleAmplitude / 4);
}

TEST(SynthTest, VolumeScalesTheSquare) {
  for (int volume : {0, 25, 100}) {
    SCOPED_TRACE(volume);
    const auto samples = RenderScript(SoundSettings{48000, volume}, {{1, 7231}}, 48000);
    const auto [low, high] = std::minmax_element(samples.begin() + 1000, samples.end());
    const int amplitude = kFullScaleAmplitude * volume / 100;
    EXPECT_GE(*high, amplitude);
    // A band-limited edge overshoots by about 9 % of the step: 18 % of the amplitude.
    EXPECT_LE(*high, amplitude * 6 / 5);
    EXPECT_LE(*low, -amplitude);
    EXPECT_GE(*low, -amplitude * 6 / 5);
  }
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// A note goes to and from the rest divisor on its ticks: its first and last edges
// sit on those ticks' samples, with no fade that would lengthen it.
TEST(SynthTest, ANoteStartsAndEndsOnTheSampleOfItsTick) {
  const double tickSamples = 2048.0 * 48000 / kToneClockHz;
  // The speaker is on at the rest divisor first, as after the output's start.
  const auto samples = RenderScript(SoundSettings{}, {{1, 36}, {2, 1807}, {100, 36}}, 20000);
  const auto start = static_cast<std::size_t>(std::ceil(SoundEngine::kLookaheadSamples + 2 * tickSamples));
  const auto end = static_cast<std::size_t>(std::ceil(SoundEngine::kLookaheadSamples + 100 * tickSamples));
  const int halfLevel = kFullScaleAmplitude * 25 / 100 / 2;
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + static_cast<long>(start - kStepHalfWidth),
                          [](std::int16_t s) { return s == 0; }));
  EXPECT_GT(std::abs(samples[start + 2]), halfLevel);
  int lastLevel = 0;
  for (std::size_t i = end - 8; i < end - 2; ++i) lastLevel = std::max(lastLevel, std::abs(int{samples[i]}));
  EXPECT_GT(lastLevel, halfLevel);
  EXPECT_TRUE(std::all_of(samples.begin() + static_cast<long>(end + kStepHalfWidth), samples.end(),
                          [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// The synthesis written the plain way, which the loops of every instruction set
// must match sample for sample: each tap interpolated on its own, one ring slot
// a sample.
class ReferenceSteps {
 public:
  void AddStep(std::uint64_t units, std::int32_t delta) {
    const std::uint64_t position = (units % kUnitsPerSample) * (std::uint64_t{kStepPhases} << kStepSlopeBits) / kUnitsPerSample;
    const StepPhase& phase = kStepKernel[position >> kStepSlopeBits];
    const auto fraction = static_cast<std::int64_t>(position & ((1u << kStepSlopeBits) - 1));
    const std::uint64_t first = units / kUnitsPerSample - (kStepHalfWidth - 1);
    std::int64_t sum = 0;
    for (int j = 0; j < kStepTaps; ++j) {
      const std::int64_t tap = j + 1 < kStepTaps ? phase.taps[j] + ((phase.slopes[j] * fraction) >> kStepSlopeBits)
                                                 : (std::int64_t{1} << kStepFractionBits) - sum;
      sum += tap;
      ring_[(first + j) % ring_.size()] += delta * tap;
    }
  }
  void Emit(std::int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++emitted_) {
      level_ += std::exchange(ring_[emitted_ % ring_.size()], 0);
      const std::int64_t value = (level_ + (std::int64_t{1} << (kStepFractionBits - 1))) >> kStepFractionBits;
      if (out) out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
    }
  }

 private:
  std::array<std::int64_t, 4096> ring_{};
  std::int64_t level_ = 0;
  std::uint64_t emitted_ = 0;
};

// Random steps (levels beyond the 16 bits included, so the clipping shows) in
// random chunks, some dropped, long enough to wrap the ring many times.
TEST(SynthTest, EveryInstructionSetGivesTheReferenceSamples) {
  struct Case {
    const char* name;
    const StepLoops& loops;
  };
  for (const Case c : {Case{"baseline", BaselineStepLoops()}, Case{"fastest", FastestStepLoops()}}) {
    SCOPED_TRACE(testing::Message() << c.name << " (" << c.loops.name << ")");
    std::mt19937_64 random(7);
    BandLimitedSteps steps(c.loops);
    ReferenceSteps reference;
    std::int32_t level = 0;
    std::vector<std::int16_t> got(BandLimitedSteps::kMaxEmit), expected(BandLimitedSteps::kMaxEmit);
    for (int chunk = 0; chunk < 400; ++chunk) {
      const std::size_t count = 1 + random() % BandLimitedSteps::kMaxEmit;
      // The steps for these samples, in time order; a busy stretch now and then.
      const std::uint64_t from = (steps.EmittedSamples() + kStepHalfWidth - 1) * kUnitsPerSample;
      const std::uint64_t span = count * kUnitsPerSample;
      const std::size_t stepCount = random() % 4 == 0 ? random() % (2 * count) : random() % 20;
      std::vector<std::uint64_t> at(stepCount);
      for (std::uint64_t& units : at) units = from + random() % span;
      std::sort(at.begin(), at.end());
      for (std::uint64_t units : at) {
        const auto target = static_cast<std::int32_t>(random() % 80001) - 40000;
        steps.AddStep(units, target - level);
        reference.AddStep(units, target - level);
        level = target;
      }
      const bool dropped = random() % 8 == 0;
      steps.Emit(dropped ? nullptr : got.data(), count);
      reference.Emit(dropped ? nullptr : expected.data(), count);
      if (dropped) continue;
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(got[i], expected[i]) << "sample " << steps.EmittedSamples() - count + i << " of chunk " << chunk;
    }
  }
}

// The generated kernel keeps its promises: each phase sums to exactly one, and
// its slopes lead to the next phase's taps.
TEST(SynthTest, TheKernelPhasesSumToOneAndJoinUp) {
  for (int p = 0; p < kStepPhases; ++p) {
    SCOPED_TRACE(p);
    std::int64_t sum = 0;
    for (int j = 0; j < kStepTaps; ++j) sum += kStepKernel[p].taps[j];
    EXPECT_EQ(sum, std::int64_t{1} << kStepFractionBits);
    EXPECT_EQ(kStepKernel[p].slopes[kStepTaps - 1], 0);
    if (p + 1 == kStepPhases) continue;
    for (int j = 0; j + 1 < kStepTaps; ++j) ASSERT_EQ(kStepKernel[p].taps[j] + kStepKernel[p].slopes[j], kStepKernel[p + 1].taps[j]) << j;
  }
}

// A split time moved on by strides lands where splitting the sum afresh does,
// across the carries of the remainder, the position and the sample.
TEST(SynthTest, AStepTimeMovedOnByStridesEqualsTheSplitSum) {
  const std::uint64_t k = kUnitsPerSample;
  const std::uint64_t strides[] = {0, 1, k - 1, k, k + 1, 7231 * 48000, 18078 * 48000 + 1, 3 * k - 2};
  std::mt19937_64 random(11);
  for (const std::uint64_t stride : strides) {
    std::uint64_t units = random() % (1000 * k);
    StepTime time = StepTime::FromUnits(units);
    const StepTime split = StepTime::FromUnits(stride);
    for (int i = 0; i < 5000; ++i) {
      time.Advance(split);
      units += stride;
      const StepTime expected = StepTime::FromUnits(units);
      ASSERT_EQ(time.sample, expected.sample) << "stride " << stride << ", step " << i;
      ASSERT_EQ(time.position, expected.position) << "stride " << stride << ", step " << i;
      ASSERT_EQ(time.remainder, expected.remainder) << "stride " << stride << ", step " << i;
    }
  }
}

// The steady wave's edge loop makes the samples that one step per edge makes,
// with every instruction set, across the ring's end, for high and low notes and
// odd halves.
TEST(SynthTest, TheSquareEdgeLoopEqualsOneStepPerEdge) {
  struct Wave {
    std::uint64_t highUnits, lowUnits;
    std::int32_t rise;
  };
  const Wave waves[] = {{904 * 48000, 903 * 48000, 12000}, {37 * 48000, 36 * 48000, 48000},
                        {9039 * 48000, 9039 * 48000, 2}, {kUnitsPerSample + 1, kUnitsPerSample - 1, -300}};
  for (const StepLoops* loops : {&BaselineStepLoops(), &FastestStepLoops()}) {
    for (const Wave& w : waves) {
      SCOPED_TRACE(testing::Message() << loops->name << ", high half " << w.highUnits);
      BandLimitedSteps looped(*loops), stepped(*loops);
      const std::uint64_t start = kStepHalfWidth * kUnitsPerSample + 12345;
      SquareWave wave{start, StepTime::FromUnits(start), true, w.rise, w.highUnits, w.lowUnits,
                      StepTime::FromUnits(w.highUnits), StepTime::FromUnits(w.lowUnits)};
      std::uint64_t edge = start;
      bool rising = true;
      std::vector<std::int16_t> a(BandLimitedSteps::kMaxEmit), b(BandLimitedSteps::kMaxEmit);
      std::mt19937_64 random(3);
      for (int block = 0; block < 300; ++block) {
        const std::size_t count = 1 + random() % BandLimitedSteps::kMaxEmit;
        const std::uint64_t end = (looped.EmittedSamples() + count + kStepHalfWidth) * kUnitsPerSample;
        std::uint64_t last = 0;
        for (; edge < end; rising = !rising) {
          stepped.AddStep(edge, rising ? w.rise : -w.rise);
          last = edge;
          edge += rising ? w.highUnits : w.lowUnits;
        }
        ASSERT_EQ(looped.AddSquareEdges(wave, end), last);
        ASSERT_EQ(wave.nextEdge, edge);
        ASSERT_EQ(wave.rising, rising);
        looped.Emit(a.data(), count);
        stepped.Emit(b.data(), count);
        ASSERT_EQ(a, b) << "block " << block;
      }
    }
  }
}

}  // namespace
}  // namespace hm
