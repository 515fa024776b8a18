// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/KeyScriptRun.hpp"

#include <algorithm>
#include <memory>

#include "hosts/Host.hpp"
#include "hosts/KeyScript.hpp"
#include "hosts/SampleSink.hpp"
#include "hosts/ScriptedHost.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "platform/SoundInput.hpp"

namespace hm {
namespace {

// The sound in memory, as the headless host's WAV file has it.
class MemorySink final : public SampleSink {
 public:
  explicit MemorySink(std::vector<std::int16_t>& samples) : samples_(samples) {}
  void Write(const std::int16_t* samples, std::size_t count) override { samples_.insert(samples_.end(), samples, samples + count); }
  bool Finish() override { return true; }
  std::string Failure() const override { return {}; }
  std::uint64_t SamplesWritten() const override { return samples_.size(); }

 private:
  std::vector<std::int16_t>& samples_;
};

// Samples in memory heard in virtual time, on the headless host's file
// input's timeline: sample n is captured at ceil(n x output rate / input
// rate) output samples, and a read returns once time has reached its last.
class MemorySoundInput final : public SoundInput {
 public:
  MemorySoundInput(const KeyScriptInput& input, std::uint32_t outputRate, ScriptedHost& host)
      : input_(input), outputRate_(outputRate), host_(host) {}
  std::uint32_t SampleRate() const override { return input_.sampleRate; }
  std::size_t ReadBlock(std::span<float> samples) override {
    const std::size_t count = std::min(samples.size(), input_.samples.size() - read_);
    if (count == 0) return 0;
    std::copy_n(input_.samples.begin() + static_cast<std::ptrdiff_t>(read_), count, samples.begin());
    read_ += count;
    const std::uint64_t last = read_ - 1;
    host_.PassInputTime((last * outputRate_ + input_.sampleRate - 1) / input_.sampleRate);
    return count;
  }

 private:
  const KeyScriptInput& input_;
  std::uint64_t outputRate_;
  ScriptedHost& host_;
  std::size_t read_ = 0;
};

// The headless host without its files: the scripted virtual-time host, the
// sound into memory, the pictures of snap tokens kept, text dropped.
class ScriptHost final : public Host {
 public:
  ScriptHost(std::vector<ScriptToken> script, VirtualClockOptions options, const KeyScriptInput* input,
             std::vector<KeyScriptSnap>& snaps)
      : scripted_(std::move(script), std::move(options), [this, &snaps](const std::string& name) {
          snaps.push_back(KeyScriptSnap{name, screen_.picture, screen_.palette});
        }) {
    if (input) input_ = std::make_unique<MemorySoundInput>(*input, scripted_.Time().SampleRate(), scripted_);
  }

  ProgramDevices Devices() override {
    VirtualClock& time = scripted_.Time();
    return ProgramDevices{screen_, scripted_.Keys(), time, time.Engine(), console_, {}, input_.get()};
  }
  int Execute(const std::function<int()>& program) override {
    const int status = program();
    scripted_.Time().Finish();
    return status;
  }

 private:
  struct KeptScreen final : Screen {
    bool EnterMode9() override { return true; }
    void Show(const Picture& shown, const Palette& shownPalette) override {
      picture = shown;
      std::copy(shownPalette.entries.begin(), shownPalette.entries.end(), palette.begin());
      palette[16] = shownPalette.border;
    }
    void ReturnToTextMode() override {}
    Picture picture;
    std::array<std::uint8_t, 17> palette{};
  };
  struct SilentConsole final : Console {
    void Write(std::string_view) override {}
    void WriteErrorLine(std::string_view) override {}
    bool ErrorsShowWithText() const override { return false; }
    void Finish() override {}
  };
  KeptScreen screen_;
  SilentConsole console_;
  ScriptedHost scripted_;
  std::unique_ptr<MemorySoundInput> input_;
};

}  // namespace

KeyScriptResult RunKeyScript(std::string_view script, const Application& application, const SoundSettings& sound,
                             const KeyScriptInput* input) {
  KeyScriptResult result;
  std::vector<ScriptToken> tokens;
  try {
    tokens = ParseKeyScript(script);
  } catch (const KeyScriptError& error) {
    result.error = error.what();
    return result;
  }
  result.scriptValid = true;
  VirtualClockOptions options;
  options.sound = sound;
  options.sink = std::make_unique<MemorySink>(result.samples);
  {
    ScriptHost host(std::move(tokens), std::move(options), input, result.snaps);
    result.exitStatus = host.Execute([&] {
      Program program(host.Devices());
      return program.Run(application, StartUpFacts{kPageSystemVersion});
    });
  }  // the clock and its sink end before the samples leave
  return result;
}

}  // namespace hm
