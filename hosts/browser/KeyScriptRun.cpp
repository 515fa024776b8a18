// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/KeyScriptRun.hpp"

#include <memory>

#include "common/RunTimeError.hpp"
#include "hosts/Host.hpp"
#include "hosts/KeyScript.hpp"
#include "hosts/SampleSink.hpp"
#include "hosts/ScriptRunner.hpp"
#include "hosts/VirtualClock.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "platform/TypeAheadBuffer.hpp"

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

// The headless host's behaviour without its files: virtual time, scripted
// keys, the sound into memory, pictures and text dropped.
class ScriptHost final : public Host {
 public:
  ScriptHost(std::vector<ScriptToken> script, VirtualClockOptions options)
      : time_(std::move(options)), keyboard_(*this), runner_(std::move(script), time_, typeAhead_, [](const std::string&) {}) {
    time_.SetBeforeWait([this](const std::function<bool()>& condition) { runner_.WhileWaitingForSound(condition); });
  }

  ProgramDevices Devices() override { return ProgramDevices{screen_, keyboard_, time_, time_.Engine(), console_, {}}; }
  int Execute(const std::function<int()>& program) override {
    const int status = program();
    time_.Finish();
    return status;
  }

 private:
  struct UnseenScreen final : Screen {
    bool EnterMode9() override { return true; }
    void Show(const Picture&, const Palette&) override {}
    void ReturnToTextMode() override {}
  };
  struct SilentConsole final : Console {
    void Write(std::string_view) override {}
    void WriteErrorLine(std::string_view) override {}
    bool ErrorsShowWithText() const override { return false; }
    void Finish() override {}
  };
  // As the headless host's: a wait runs the script until it presses a key; a
  // script used up ends the program as if its window were closed.
  class ScriptKeyboard final : public Keyboard {
   public:
    explicit ScriptKeyboard(ScriptHost& host) : host_(host) {}
    Keystroke WaitKeystroke() override {
      if (const auto key = host_.typeAhead_.TryTake()) return *key;
      if (host_.runner_.WhileWaitingForKey()) {
        if (const auto key = host_.typeAhead_.TryTake()) return *key;
      }
      throw ProgramClosed();
    }
    std::optional<Keystroke> TryKeystroke() override { return host_.typeAhead_.TryTake(); }

   private:
    ScriptHost& host_;
  };

  TypeAheadBuffer typeAhead_;
  VirtualClock time_;
  UnseenScreen screen_;
  SilentConsole console_;
  ScriptKeyboard keyboard_;
  ScriptRunner runner_;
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
