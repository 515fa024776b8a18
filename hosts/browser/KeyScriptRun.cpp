#include "hosts/browser/KeyScriptRun.hpp"

#include <cstdio>
#include <memory>

#include "hosts/browser/BrowserHost.hpp"
#include "lifecycle/RunTimeError.hpp"
#include "platform/headless/KeyScript.hpp"
#include "platform/headless/ScriptRunner.hpp"
#include "platform/headless/VirtualTimeBase.hpp"

namespace hm {
namespace {

// The headless host's behaviour without its files: virtual time, scripted keys,
// pictures kept only in memory, text dropped.
class ScriptHost final : public Host {
 public:
  ScriptHost(std::vector<ScriptToken> script, const VirtualTimeOptions& options)
      : time_(options), keyboard_(*this), runner_(std::move(script), time_, typeAhead_, [](const std::string&) {}) {
    time_.SetBeforeWait([this](const std::function<bool()>& condition) {
      beforeBlock_();
      runner_.WhileWaitingForSound(condition);
    });
  }

  Screen& GetScreen() override { return screen_; }
  Keyboard& GetKeyboard() override { return keyboard_; }
  TimeBase& GetTimeBase() override { return time_; }
  Console& GetConsole() override { return console_; }
  void SetBeforeBlock(std::function<void()> hook) override { beforeBlock_.Set(std::move(hook)); }
  void AtProgramEnd(const Picture&, const Palette&) override {}
  int Execute(const std::function<int()>& program) override {
    const int status = program();
    time_.Finish();
    return status;
  }

 private:
  struct MemoryScreen final : Screen {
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
  class ScriptKeyboard final : public Keyboard {
   public:
    explicit ScriptKeyboard(ScriptHost& host) : host_(host) {}
    Keystroke WaitKeystroke() override {
      host_.beforeBlock_();
      if (const auto key = host_.typeAhead_.TryTake()) return *key;
      if (host_.runner_.WhileWaitingForKey()) {
        if (const auto key = host_.typeAhead_.TryTake()) return *key;
      }
      throw ProgramClosed();
    }

   private:
    ScriptHost& host_;
  };

  BeforeBlock beforeBlock_;
  TypeAheadBuffer typeAhead_;
  VirtualTimeBase time_;
  MemoryScreen screen_;
  SilentConsole console_;
  ScriptKeyboard keyboard_;
  ScriptRunner runner_;
};

// The samples of a 16-bit mono WAV file with a 44-byte header.
std::vector<std::int16_t> ReadWavSamples(const std::string& path) {
  std::vector<std::int16_t> samples;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return samples;
  constexpr long kHeaderBytes = 44;
  std::fseek(file, 0, SEEK_END);
  const long bytes = std::ftell(file);
  if (bytes > kHeaderBytes) {
    samples.resize(static_cast<std::size_t>(bytes - kHeaderBytes) / 2);
    std::fseek(file, kHeaderBytes, SEEK_SET);
    samples.resize(std::fread(samples.data(), 2, samples.size(), file));
  }
  std::fclose(file);
  std::remove(path.c_str());
  return samples;
}

}  // namespace

KeyScriptResult RunKeyScript(std::string_view script, const Application& application, const std::string& wavPath,
                             int volume) {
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
    ScriptHost host(std::move(tokens), VirtualTimeOptions{48000, wavPath, volume});
    result.exitStatus = host.Execute([&] {
      Program program(host);
      return program.Run(application, StartUpFacts{kPageSystemVersion});
    });
  }
  result.samples = ReadWavSamples(wavPath);
  return result;
}

}  // namespace hm
