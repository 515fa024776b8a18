// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/PageSettings.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/Tuning.hpp"

namespace hm {
namespace {

// A decimal number and nothing else. (strtod: the browser build's C++ library
// has no from_chars for reals; the page's locale is always "C".)
std::optional<double> Number(std::string_view text) {
  const std::string copy(text);
  if (copy.empty() || std::isspace(static_cast<unsigned char>(copy.front()))) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Applies value to settings; the fault's text, or empty.
using Apply = std::string (*)(std::string_view value, PageSettings& settings);

struct Setting {
  std::string_view name;
  Apply apply;
};

std::string Quoted(std::string_view value) {
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.push_back('"');
  quoted.append(value);
  quoted.push_back('"');
  return quoted;
}

constexpr std::array<Setting, 6> kSettings = {{
    {"pitch",
     [](std::string_view value, PageSettings& settings) -> std::string {
       if (value != "original" && value != "equal") return Quoted(value) + " is not original or equal";
       settings.pitch = std::string(value);
       return {};
     }},
    {"a4",
     [](std::string_view value, PageSettings& settings) -> std::string {
       const auto hz = Number(value);
       if (!hz) return Quoted(value) + " is not a number of Hz";
       if (!(*hz >= kLowestA4 && *hz <= kHighestA4)) return "A4 must be from 390 to 500 Hz";
       settings.a4 = *hz;
       return {};
     }},
    {"tuning",
     [](std::string_view value, PageSettings& settings) -> std::string {
       try {
         ParseTuning(value);
       } catch (const TuningError& error) {
         return error.what();
       }
       settings.tuning = std::string(value);
       return {};
     }},
    {"hold",
     [](std::string_view value, PageSettings& settings) -> std::string {
       if (value.empty() || value == "true" || value == "1") {
         settings.hold = true;
       } else if (value == "false" || value == "0") {
         settings.hold = false;
       } else {
         return Quoted(value) + " is not true or false";
       }
       return {};
     }},
    {"volume",
     [](std::string_view value, PageSettings& settings) -> std::string {
       const auto volume = Number(value);
       if (!volume || *volume != static_cast<int>(*volume) || *volume < 0 || *volume > 100)
         return Quoted(value) + " is not a whole number from 0 to 100";
       settings.volume = static_cast<int>(*volume);
       return {};
     }},
    {"play",
     [](std::string_view value, PageSettings& settings) -> std::string {
       settings.playMacros.emplace_back(value);  // checked as it plays, as on the command line
       return {};
     }},
}};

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
    const Setting* setting = nullptr;
    for (const Setting& known : kSettings)
      if (known.name == name) setting = &known;
    if (!setting) {
      parsed.warnings.push_back("setting " + Quoted(name) + " is not one of this program's; ignored");
    } else if (const std::string fault = setting->apply(value, parsed.settings); !fault.empty()) {
      parsed.warnings.push_back("setting " + Quoted(name) + ": " + fault + "; ignored");
    }
  }
  return parsed;
}

PitchTable ChosenPitchTable(const PageSettings& settings) {
  const bool equal = settings.pitch ? *settings.pitch == "equal" : settings.a4.has_value();
  return equal ? PitchTable::Equal(settings.a4.value_or(kStandardA4)) : PitchTable::Original();
}

TunerSettings ChosenTunerSettings(const PageSettings& settings) {
  TunerSettings tuner;
  tuner.tuning = ParseTuning(settings.tuning);  // checked when it was set
  tuner.hold = settings.hold;
  return tuner;
}

}  // namespace hm
