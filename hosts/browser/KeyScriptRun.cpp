#include "hosts/browser/KeyScriptRun.hpp"

#include <cstdio>

#include "common/RunTimeError.hpp"
#include "hosts/Host.hpp"
#include "hosts/KeyScript.hpp"
#include "hosts/ScriptRunner.hpp"
#include "hosts/VirtualClock.hpp"
#include "hosts/browser/BrowserHost.hpp"
#include "platform/TypeAheadBuffer.hpp"

namespace hm {
namespace {

// The headless host's behaviour without its picture files: virtual time,
// scripted keys, the sound into a WAV file, text dropped.
class ScriptHost final : public Host {
 public:
  ScriptHost(std::vector<ScriptToken> script, const VirtualClockOptions& options)
      : time_(options), keyboard_(*this), runner_(std::move(script), time_, typeAhead_, [](const std::string&) {}) {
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

// The samples of a 16-bit mono WAV file with a 44-byte header; the file is removed.
std::vector<std::int16_t> TakeWavSamples(const std::string& path) {
  constexpr long kHeaderBytes = 44;
  std::vector<std::int16_t> samples;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    if (bytes > kHeaderBytes) {
      samples.resize(static_cast<std::size_t>(bytes - kHeaderBytes) / 2);
      std::fseek(file, kHeaderBytes, SEEK_SET);
      samples.resize(std::fread(samples.data(), 2, samples.size(), file));
    }
    std::fclose(file);
  }
  std::remove(path.c_str());
  return samples;
}

}  // namespace

KeyScriptResult RunKeyScript(std::string_view script, const Application& application, const SoundSettings& sound,
                             const std::string& wavPath) {
  KeyScriptResult result;
  std::vector<ScriptToken> tokens;
  try {
    tokens = ParseKeyScript(script);
  } catch (const KeyScriptError& error) {
    result.error = error.what();
    return result;
  }
  result.scriptValid = true;
  {
    ScriptHost host(std::move(tokens), VirtualClockOptions{sound, wavPath});
    result.exitStatus = host.Execute([&] {
      Program program(host.Devices());
      return program.Run(application, StartUpFacts{kPageSystemVersion});
    });
  }  // the clock completes the file
  result.samples = TakeWavSamples(wavPath);
  return result;
}

}  // namespace hm
