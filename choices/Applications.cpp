// SPDX-License-Identifier: GPL-2.0-or-later
#include "choices/Applications.hpp"

#include <utility>

#include "app/ReferenceTones.hpp"
#include "app/TunerApplication.hpp"
#include "common/OutsideFile.hpp"
#include "common/ShownText.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {
namespace {

// Each builder turns a Choices record into what one application needs: a value that is set wins,
// and an unset one falls back to a constant or to the default text in the choice table. Pitch is
// the choice whose default depends on the application, so BuildPitchTable takes the application
// and looks the default up through WithDefault and DefaultOf. The tuner, listener and tones
// builders share ChosenTuning, but only the tuner's checks that the tuning can be sounded.
const std::string& DefaultOf(std::string_view key, ChoiceApplication application) {
  const ChoiceEntry& entry = *FindChoice(key);
  if (application == ChoiceApplication::Listen && !entry.listenDefault.empty()) return entry.listenDefault;
  return entry.tunerDefault;
}

// The value the choices give key, or its default read through the table.
Choices WithDefault(std::string_view key, ChoiceApplication application) {
  // Defaults are text and go through the same reader as a user's value. The key must be in the
  // table, since FindChoice's result is used unchecked.
  Choices defaults;
  FindChoice(key)->read(DefaultOf(key, application), defaults);
  return defaults;
}

}  // namespace

PitchTable BuildPitchTable(const Choices& choices, ChoiceApplication application) {
  // An explicit pitch comes first, then a lone A4, which implies equal temperament, then the
  // default. With a4 = 442 and no pitch the result is equal at 442; with neither, the listener
  // gets equal at 440 and the others the original table.
  PitchChoice pitch = PitchChoice::Equal;
  if (choices.pitch) {
    pitch = *choices.pitch;
  } else if (!choices.a4) {
    pitch = *WithDefault("pitch", application).pitch;
  }
  if (pitch == PitchChoice::Original) return PitchTable::Original();
  return PitchTable::Equal(ChosenA4(choices));
}

double ChosenA4(const Choices& choices) { return choices.a4.value_or(kStandardA4); }

int ChosenVolume(const Choices& choices) { return choices.volume.value_or(kDefaultVolume); }

Tuning ChosenTuning(const Choices& choices) {
  // Naming the tuner here is harmless: the tuning entry has no separate listener default.
  return ParseTuning(choices.tuning.value_or(DefaultOf("tuning", ChoiceApplication::Tuner)));
}

TunerSettings BuildTunerSettings(const Choices& choices, bool tuningFromCommandLine, std::string& notice) {
  TunerSettings settings;
  settings.tuning = ChosenTuning(choices);
  settings.hold = choices.hold.value_or(false);
  if (const std::string fault = ReferenceToneFault(settings.tuning); !fault.empty()) {
    // Reading choices.tuning here relies on the default tuning having no fault, so that a fault
    // implies a tuning was given.
    const std::string what = "tuning: " + QuotedText(*choices.tuning) + " " + fault;
    if (tuningFromCommandLine) throw OutsideFileError("--tuning", std::nullopt, QuotedText(*choices.tuning) + " " + fault);
    // The caller's notice is written only on this fallback; otherwise it keeps what it held.
    notice = what + "; standard tuning instead";
    settings.tuning = ParseTuning("standard");
  }
  return settings;
}

Application BuildTuner(const Choices& choices, ContactLines contactLines, bool tuningFromCommandLine,
                       std::string& notice) {
  // Settings come first, so a refused tuning throws before the application is built.
  TunerSettings settings = BuildTunerSettings(choices, tuningFromCommandLine, notice);
  return TunerApplication(std::move(contactLines), std::move(settings),
                          BuildPitchTable(choices, ChoiceApplication::Tuner));
}

ListenSettings BuildListenSettings(const Choices& choices, ChoiceSink* sink) {
  ListenSettings settings;
  settings.tuning = ChosenTuning(choices);
  settings.pitchTable = BuildPitchTable(choices, ChoiceApplication::Listen);
  settings.chromatic = choices.mode.value_or(ListenMode::Strings) == ListenMode::Chromatic;
  settings.hold = choices.hold.value_or(false);
  switch (choices.display.value_or(MeterDisplay::Both)) {
    case MeterDisplay::Needle: settings.view = ListenView::Needle; break;
    case MeterDisplay::Strobe: settings.view = ListenView::Strobe; break;
    case MeterDisplay::Both: settings.view = ListenView::Both; break;
  }
  // Only the pointer is stored; the sink must outlive its use by the listener.
  settings.choices = sink;
  return settings;
}

PlayCommand BuildPlayCommand(const Choices& choices, std::vector<std::string> macros, bool entries) {
  return PlayCommand{std::move(macros), entries, BuildPitchTable(choices, ChoiceApplication::Play)};
}

std::string BuildToneTable(const Choices& choices) {
  return ReferenceToneTable(ChosenTuning(choices), BuildPitchTable(choices, ChoiceApplication::Tones),
                            ChosenA4(choices));
}

}  // namespace hm
