// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/KeyScriptRun.hpp"

#include <memory>

#include "hosts/Host.hpp"
#include "hosts/KeyScript.hpp"
#include "hosts/SampleSink.hpp"
#include "hosts/ScriptedHost.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "platform/NullScreen.hpp"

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

// The headless host without its files: the scripted virtual-time host, the
// sound into memory, pictures and text dropped.
class ScriptHost final : public Host {
 public:
  ScriptHost(std::vector<ScriptToken> script, VirtualClockOptions options)
      : scripted_(std::move(script), std::move(options), [](const std::string&) {}) {}

  ProgramDevices Devices() override {
    VirtualClock& time = scripted_.Time();
    return ProgramDevices{screen_, scripted_.Keys(), time, time.Engine(), console_, {}};
  }
  int Execute(const std::function<int()>& program) override {
    const int status = program();
    scripted_.Time().Finish();
    return status;
  }

 private:
  struct SilentConsole final : Console {
    void Write(std::string_view) override {}
    void WriteErrorLine(std::string_view) override {}
    bool ErrorsShowWithText() const override { return false; }
    void Finish() override {}
  };
  NullScreen screen_;
  SilentConsole console_;
  ScriptedHost scripted_;
};

}  // namespace

KeyScriptResult RunKeyScript(std::string_view script, const Application& application, const SoundSettings& sound) {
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
    ScriptHost host(std::move(tokens), std::move(options));
    result.exitStatus = host.Execute([&] {
      Program program(host.Devices());
      return program.Run(application, StartUpFacts{kPageSystemVersion});
    });
  }  // the clock and its sink end before the samples leave
  return result;
}

}  // namespace hm
