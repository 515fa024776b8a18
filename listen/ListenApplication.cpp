// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenApplication.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "listen/ListenKeys.hpp"
#include "listen/ListenScreen.hpp"
#include "app/ListenTargets.hpp"
#include "common/StandardOutput.hpp"
#include "sound/NoteNames.hpp"
#include "pitch/PitchDetector.hpp"

namespace hm {
namespace {

constexpr std::uint32_t kSoundCounter = 12000;
constexpr std::uint32_t kEndCounter = 12100;

// The readings of one block of input: the newest for the screen, every one
// for --print.
class ReadingCollector final : public PitchReadingSink {
 public:
  explicit ReadingCollector(bool print) : print_(print) {}

  void OnPitchReading(const PitchReading& reading) override {
    latest_ = reading;
    if (print_ && targets_) lines_ += ListenPrintLine(reading.seconds, reading.stable, reading.hz, *targets_);
  }
  void SetTargets(const ListenTargets& targets) { targets_ = &targets; }
  // The newest reading since the last call, if any; the lines go out.
  std::optional<PitchReading> TakeLatest() {
    if (!lines_.empty()) {
      WriteStandardOutput(lines_);  // a failed write is reported as the program ends
      lines_.clear();
    }
    return std::exchange(latest_, std::nullopt);
  }

 private:
  const ListenTargets* targets_ = nullptr;
  bool print_;
  std::optional<PitchReading> latest_;
  std::string lines_;
};

std::vector<std::string> PresetNames() {
  std::vector<std::string> names;
  const std::string list = TuningPresetNames();
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(", ", start);
    if (end == std::string::npos) end = list.size();
    names.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  return names;
}

ListenView NextView(ListenView view) {
  switch (view) {
    case ListenView::Both: return ListenView::Strobe;
    case ListenView::Strobe: return ListenView::Needle;
    case ListenView::Needle: return ListenView::Both;
  }
  return ListenView::Both;
}

// The view as the settings file names it.
std::string ViewName(ListenView view) {
  switch (view) {
    case ListenView::Both: return "both";
    case ListenView::Strobe: return "strobe";
    case ListenView::Needle: return "needle";
  }
  return "both";
}

class Listener {
 public:
  Listener(ProgramServices& services, ListenSettings settings)
      : s_(services),
        settings_(std::move(settings)),
        targets_(std::make_unique<ListenTargets>(settings_.tuning, settings_.pitchTable)),
        screen_(services.display, services.lifecycle, *targets_, Labels()),
        input_(Input(services)),
        detector_(input_.SampleRate()),
        collector_(settings_.print),
        block_(input_.SampleRate() / PitchDetector::kStepsPerSecond) {
    if (settings_.tunings.empty()) settings_.tunings = PresetNames();
    collector_.SetTargets(*targets_);
  }

  void Run() {
    s_.music.SetPitchTable(settings_.pitchTable);
    s_.toneOutput.SetSustain(settings_.hold);
    screen_.Draw();
    for (;;) {
      while (const auto key = s_.keys.PollKeystroke()) OnKey(*key);
      const std::size_t count = input_.ReadBlock(block_);
      if (count == 0) break;
      detector_.Push(block_.data(), count, collector_);
      if (const auto reading = collector_.TakeLatest()) screen_.Show(reading->seconds, Heard(*reading));
    }
    const std::string fault = input_.FaultToShow();
    if (!fault.empty()) ShowFaultAndWait(fault);
    End();
  }

 private:
  static SoundInput& Input(ProgramServices& services) {
    if (!services.soundInput) throw std::logic_error("listen needs a host with sound input");
    return *services.soundInput;
  }

  ListenScreenLabels Labels() const { return ListenScreenLabels{settings_.tuning.name, settings_.chromatic, settings_.view}; }

  std::optional<HeardNote> Heard(const PitchReading& reading) const {
    if (!reading.stable) return std::nullopt;
    return settings_.chromatic ? targets_->NearestNote(reading.hz) : targets_->NearestString(reading.hz);
  }

  void OnKey(const Keystroke& key) {
    const auto press = ListenKeyFor(key);
    if (!press) return;
    switch (press->action) {
      case ListenAction::SoundString: Sound(press->string - 1); break;
      case ListenAction::NextTuning: StepTuning(+1); break;
      case ListenAction::PreviousTuning: StepTuning(-1); break;
      case ListenAction::RaiseA4: StepA4(press->hz); break;
      case ListenAction::LowerA4: StepA4(-press->hz); break;
      case ListenAction::ToggleChromatic:
        settings_.chromatic = !settings_.chromatic;
        Changed(choice_key::kMode, settings_.chromatic ? "chromatic" : "strings");
        break;
      case ListenAction::NextView:
        settings_.view = NextView(settings_.view);
        Changed(choice_key::kDisplay, ViewName(settings_.view));
        break;
      case ListenAction::ClearHistory: screen_.ClearHistory(); break;
      case ListenAction::ToggleHelp: screen_.ToggleHelp(); break;
      case ListenAction::End: End();
    }
  }

  // String index 0 (string 1) upwards: its target at the string's own pitch,
  // its divisor straight to the tone generator, in place of any tone still
  // sounding. A string the tuning does not have sounds nothing.
  void Sound(int index) {
    if (index < 0 || index >= static_cast<int>(targets_->Strings().size())) return;
    s_.lifecycle.At(kSoundCounter);
    if (s_.toneOutput.IsOutputActive()) s_.toneOutput.EndHeldNote();
    s_.toneOutput.EnqueueNote(targets_->StringDivisor(index), kListenToneTicks, 0);
  }

  void StepTuning(int step) {
    const auto& names = settings_.tunings;
    const auto at = std::find(names.begin(), names.end(), settings_.tuning.name);
    const auto count = static_cast<long>(names.size());
    long index = at == names.end() ? (step > 0 ? 0 : count - 1) : ((at - names.begin()) + step + count) % count;
    settings_.tuning = ParseTuning(names[static_cast<std::size_t>(index)]);
    Changed(choice_key::kTuning, settings_.tuning.name);
  }

  // A4 in tenths of a hertz, within the range an equal table takes; the
  // original table gives way to equal temperament, from 440 Hz.
  void StepA4(double hz) {
    const double from = targets_->A4();
    const double a4 = std::clamp(std::round((from + hz) * 10) / 10, kLowestA4, kHighestA4);
    settings_.pitchTable = PitchTable::Equal(a4);
    s_.music.SetPitchTable(settings_.pitchTable);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", a4);
    Changed(choice_key::kA4, text);
  }

  // A choice changed: new targets, the screen at once, then the settings.
  void Changed(std::string_view key, const std::string& value) {
    auto targets = std::make_unique<ListenTargets>(settings_.tuning, settings_.pitchTable);
    screen_.SetChoices(*targets, Labels());
    collector_.SetTargets(*targets);
    targets_ = std::move(targets);
    if (settings_.choices) settings_.choices->Changed(key, value);
  }

  // The input failed: the fault on the screen until a key is pressed.
  void ShowFaultAndWait(const std::string& fault) {
    if (s_.toneOutput.IsOutputActive()) s_.toneOutput.EndHeldNote();
    screen_.ShowFault(fault, "Press any key to end.");
    s_.keys.ReadKeystroke();
  }

  // The end: a tone still sounding ends with its short ramp.
  [[noreturn]] void End() {
    s_.lifecycle.At(kEndCounter);
    if (s_.toneOutput.IsOutputActive()) s_.toneOutput.EndHeldNote();
    collector_.TakeLatest();
    s_.lifecycle.EndProgram();
  }

  ProgramServices& s_;
  ListenSettings settings_;
  std::unique_ptr<ListenTargets> targets_;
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
