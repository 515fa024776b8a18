// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenApplication.hpp"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "listen/ListenScreen.hpp"
#include "listen/ListenTargets.hpp"
#include "common/StandardOutput.hpp"
#include "sound/NoteNames.hpp"
#include "pitch/PitchDetector.hpp"

namespace hm {
namespace {

constexpr std::uint32_t kSoundCounter = 12000;
constexpr std::uint32_t kEndCounter = 12100;
constexpr std::uint8_t kEscape = 27;
constexpr const char* kBackgroundMusic = "MB";  // PlayMacro returns at once

// The readings of one block of input: the newest for the screen, every one
// for --print.
class ReadingCollector final : public PitchReadingSink {
 public:
  ReadingCollector(const ListenTargets& targets, bool print) : targets_(targets), print_(print) {}

  void OnPitchReading(const PitchReading& reading) override {
    latest_ = reading;
    if (print_) lines_ += ListenPrintLine(reading.seconds, reading.stable, reading.hz, targets_);
  }
  // The newest reading since the last call, if any; the lines go out.
  std::optional<PitchReading> TakeLatest() {
    if (!lines_.empty()) {
      WriteStandardOutput(lines_);  // a failed write is reported as the program ends
      lines_.clear();
    }
    return std::exchange(latest_, std::nullopt);
  }

 private:
  const ListenTargets& targets_;
  bool print_;
  std::optional<PitchReading> latest_;
  std::string lines_;
};

class Listener {
 public:
  Listener(ProgramServices& services, const ListenSettings& settings)
      : s_(services),
        settings_(settings),
        targets_(settings.tuning, settings.pitchTable),
        screen_(services.display, services.lifecycle, targets_, ListenScreenLabels{settings.tuning.name, settings.chromatic}),
        input_(Input(services)),
        detector_(input_.SampleRate()),
        collector_(targets_, settings.print),
        block_(input_.SampleRate() / PitchDetector::kStepsPerSecond) {}

  void Run() {
    s_.music.SetPitchTable(settings_.pitchTable);
    screen_.Draw();
    for (;;) {
      while (const auto key = s_.keys.PollKeystroke()) OnKey(key->code);
      const std::size_t count = input_.ReadBlock(block_);
      if (count == 0) break;
      detector_.Push(block_.data(), count, collector_);
      if (const auto reading = collector_.TakeLatest()) screen_.Show(Heard(*reading));
    }
    End();
  }

 private:
  static SoundInput& Input(ProgramServices& services) {
    if (!services.soundInput) throw std::logic_error("listen needs a host with sound input");
    return *services.soundInput;
  }

  std::optional<HeardNote> Heard(const PitchReading& reading) const {
    if (!reading.stable) return std::nullopt;
    return settings_.chromatic ? targets_.NearestNote(reading.hz) : targets_.NearestString(reading.hz);
  }

  void OnKey(std::uint8_t code) {
    if (code >= '1' && code <= '6') {
      Sound(code - '1');
    } else if (code == kEscape || code == 'q' || code == 'Q') {
      End();
    }
  }

  // String index 0 (string 1) to 5: its note, one octave above the open
  // string as the tuner sounds it, in place of any note still sounding.
  void Sound(int index) {
    const OpenNote& note = settings_.tuning.strings[settings_.tuning.strings.size() - 1 - static_cast<std::size_t>(index)];
    s_.lifecycle.At(kSoundCounter);
    if (s_.toneOutput.IsOutputActive()) s_.toneOutput.EndHeldNote();
    s_.music.PlayMacro(std::string(kBackgroundMusic) + StringNoteMacro(note));
  }

  // The end: a note still sounding ends with its short ramp.
  [[noreturn]] void End() {
    s_.lifecycle.At(kEndCounter);
    if (s_.toneOutput.IsOutputActive()) s_.toneOutput.EndHeldNote();
    collector_.TakeLatest();
    s_.lifecycle.EndProgram();
  }

  ProgramServices& s_;
  const ListenSettings& settings_;
  ListenTargets targets_;
  ListenScreen screen_;
  SoundInput& input_;
  PitchDetector detector_;
  ReadingCollector collector_;
  std::vector<float> block_;  // 10 ms of input, made once
};

}  // namespace

std::string ListenPrintLine(double seconds, bool stable, double hz, const ListenTargets& targets) {
  char line[96];
  if (!stable) {
    std::snprintf(line, sizeof line, "%.3f - - -\n", seconds);
  } else {
    const HeardNote heard = targets.NearestNote(hz);
    std::snprintf(line, sizeof line, "%.3f %.3f %s %s\n", seconds, hz, heard.target.name.c_str(),
                  FormatCents(heard.cents).c_str());
  }
  return line;
}

Application ListenApplication(ListenSettings settings) {
  return [settings = std::move(settings)](ProgramServices& services) {
    Listener listener(services, settings);
    listener.Run();
  };
}

}  // namespace hm
