// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/PageSettings.hpp"

#include "app/Tuning.hpp"
#include "choices/Applications.hpp"
#include "common/ShownText.hpp"

namespace hm {
namespace {

constexpr std::string_view kPlay = "play";

std::string FromAddress(const std::string& fault) { return std::string(kAddressSource) + ": " + fault; }

// One name=value pair into parsed; a warning when it cannot be used.
void ReadPair(std::string_view name, std::string_view value, ParsedPageSettings& parsed) {
  if (name == kPlay) {
    parsed.settings.playMacros.emplace_back(value);  // checked as it plays, as on the command line
    return;
  }
  const ChoiceEntry* entry = FindChoice(name);
  if (!entry || (entry->uses & kUsePage) == 0) {
    parsed.warnings.push_back(FromAddress("unknown setting " + QuotedText(name) + " (known: " + ChoiceKeys() + ", play)"));
    return;
  }
  if (value.empty() && !entry->flagValue.empty()) value = entry->flagValue;
  if (value.empty()) {
    parsed.warnings.push_back(FromAddress(std::string(entry->key) + " has no value"));
    return;
  }
  Choices read = parsed.settings.choices;
  if (const std::string fault = ReadChoice(*entry, value, read); !fault.empty()) {
    parsed.warnings.push_back(FromAddress(fault));
    return;
  }
  if (const std::string conflict = ConflictOf(read); !conflict.empty()) {
    parsed.warnings.push_back(FromAddress(conflict));
    return;
  }
  parsed.settings.choices = read;
}

}  // namespace

ParsedPageSettings ParsePageSettings(std::string_view pairs) {
  ParsedPageSettings parsed;
  while (!pairs.empty()) {
    const std::size_t lineEnd = pairs.find('\n');
    const std::string_view line = pairs.substr(0, lineEnd);
    pairs = lineEnd == std::string_view::npos ? std::string_view{} : pairs.substr(lineEnd + 1);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
    ReadPair(name, value, parsed);
  }
  // A tuning the tuning screen cannot sound is the listener's: the tuning
  // screen says so when it runs, and shows standard tuning.
  Choices& choices = parsed.settings.choices;
  if (choices.tuning) {
    std::string notice;
    BuildTunerSettings(choices, /*tuningFromCommandLine=*/false, notice);
    if (!notice.empty()) parsed.tunerNotice = FromAddress(notice);
  }
  parsed.settings.volume = ChosenVolume(choices);
  return parsed;
}

PitchTable ChosenPitchTable(const PageSettings& settings) {
  return BuildPitchTable(settings.choices, ChoiceApplication::Tuner);
}

TunerSettings ChosenTunerSettings(const PageSettings& settings) {
  std::string notice;  // ParsePageSettings has it (tunerNotice)
  return BuildTunerSettings(settings.choices, false, notice);
}

}  // namespace hm
