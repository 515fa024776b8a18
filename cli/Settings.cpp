// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Settings.hpp"

#include <charconv>
#include <functional>
#include <map>
#include <optional>

#include "common/ConfigFiles.hpp"
#include "common/OutsideFile.hpp"
#include "cli/WindowOptions.hpp"

namespace hm {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// What a value means, or the fault that refuses it.
using Apply = std::function<std::string(Options& options, const std::string& value)>;

std::string ReadBool(const std::string& value, bool& into) {
  if (value == "true" || value == "false") {
    into = value == "true";
    return {};
  }
  return "\"" + value + "\" is not true or false";
}

std::optional<double> ReadNumber(const std::string& value) {
  double number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

struct Key {
  std::string_view name;
  std::string_view option;  // the command line's
  Apply apply;
};

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = {
      {"pitch", "--pitch",
       [](Options& o, const std::string& v) {
         const std::string fault = PitchFault(v);
         if (fault.empty()) o.pitch = v;
         return fault;
       }},
      {"a4", "--a4",
       [](Options& o, const std::string& v) {
         const auto number = ReadNumber(v);
         if (!number) return "\"" + v + "\" is not a number of Hz";
         const std::string fault = A4Fault(*number);
         if (fault.empty()) o.a4 = *number;
         return fault;
       }},
      {"tuning", "--tuning",
       [](Options& o, const std::string& v) {
         try {
           ParseTuning(v);
         } catch (const TuningError& error) {
           return std::string(error.what());
         }
         o.tuning = v;
         return std::string();
       }},
      {"hold", "--hold", [](Options& o, const std::string& v) { return ReadBool(v, o.hold); }},
      {"fullscreen", "--fullscreen", [](Options& o, const std::string& v) { return ReadBool(v, o.fullscreen); }},
      {"scaling", "--scaling",
       [](Options& o, const std::string& v) {
         const auto scaling = ReadScaling(v);
         if (!scaling) return "\"" + v + "\" is not " + kScalingNames;
         o.scaling = *scaling;
         return std::string();
       }},
      {"window-size", "--window-size",
       [](Options& o, const std::string& v) {
         std::string fault;
         const auto size = ReadWindowSize(v, fault);
         if (size) o.windowSize = *size;
         return fault;
       }},
      {"volume", "--volume",
       [](Options& o, const std::string& v) {
         const auto number = ReadNumber(v);
         if (!number || *number != static_cast<int>(*number) || *number < 0 || *number > 100)
           return "\"" + v + "\" is not a whole number from 0 to 100";
         o.sound.volume = static_cast<int>(*number);
         return std::string();
       }},
  };
  return keys;
}

const Key* FindKey(std::string_view name) {
  for (const Key& key : Keys())
    if (key.name == name) return &key;
  return nullptr;
}

std::string KnownKeys() {
  std::string names;
  for (const Key& key : Keys()) names += (names.empty() ? "" : ", ") + std::string(key.name);
  return names;
}

// Whether the command line gave an option (of the program or of its chosen subcommand).
bool Given(const CLI::App& app, std::string_view option) {
  const std::string name(option);
  const CLI::Option* own = app.get_option_no_throw(name);
  if (own && own->count() > 0) return true;
  for (const CLI::App* sub : app.get_subcommands()) {
    const CLI::Option* option = sub->get_option_no_throw(name);
    if (option && option->count() > 0) return true;
  }
  return false;
}

void ApplyLine(const CLI::App& app, Options& options, const std::string& path, std::size_t number,
               std::string_view line) {
  const std::size_t comment = line.find('#');
  line = Trim(line.substr(0, comment));
  if (line.empty()) return;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) throw OutsideFileError(path, number, "a setting is \"key = value\"");
  const std::string name(Trim(line.substr(0, equals)));
  const std::string value(Trim(line.substr(equals + 1)));
  const Key* key = FindKey(name);
  if (!key) throw OutsideFileError(path, number, "unknown setting \"" + name + "\" (known: " + KnownKeys() + ")");
  if (value.empty()) throw OutsideFileError(path, number, name + " has no value");
  if (Given(app, key->option)) return;  // the command line wins
  // A concert pitch on the command line wins over the file's pitch, and
  // --pitch original over the file's concert pitch.
  if (name == "pitch" && Given(app, "--a4")) return;
  if (name == "a4" && Given(app, "--pitch")) return;
  const std::string fault = key->apply(options, value);
  if (!fault.empty()) throw OutsideFileError(path, number, name + ": " + fault);
  if (name == "a4" && options.pitch == "original")
    throw OutsideFileError(path, number, "a4 is a concert pitch of equal temperament, but pitch is original");
  if (name == "pitch" && value == "original" && options.a4)
    throw OutsideFileError(path, number, "pitch original has no concert pitch, but a4 is set");
}

}  // namespace

std::string PitchFault(const std::string& pitch) {
  if (pitch == "original" || pitch == "equal") return {};
  return "\"" + pitch + "\" is not original or equal";
}

std::string A4Fault(double a4) {
  if (a4 >= kLowestA4 && a4 <= kHighestA4) return {};
  return "A4 must be from 390 to 500 Hz";
}

void ApplySettingsFile(const CLI::App& app, Options& options) {
  if (options.noSettings) return;
  std::optional<std::string> path = options.settingsFile;
  if (!path) path = FindConfigFile(kSettingsFileName);
  if (!path) return;
  const std::vector<std::string> lines = SplitOutsideLines(ReadOutsideText(*path));
  for (std::size_t i = 0; i < lines.size(); ++i) ApplyLine(app, options, *path, i + 1, lines[i]);
}

PitchTable ChosenPitchTable(const Options& options, bool defaultEqual) {
  const bool equal = options.pitch ? *options.pitch == "equal" : (options.a4.has_value() || defaultEqual);
  if (!equal) return PitchTable::Original();
  return PitchTable::Equal(options.a4.value_or(kStandardA4));
}

Tuning ChosenTuning(const Options& options) {
  try {
    return ParseTuning(options.tuning.value_or("standard"));
  } catch (const TuningError& error) {
    throw SettingError(std::string("--tuning: ") + error.what());
  }
}

}  // namespace hm
