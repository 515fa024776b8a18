#include "hosts/browser/PageSettings.hpp"

#include <array>
#include <charconv>
#include <optional>

namespace hm {
namespace {

std::optional<int> WholeNumber(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return std::nullopt;
  return value;
}

struct Setting {
  std::string_view name;
  std::string_view wanted;  // for the warning about a bad value
  bool (*apply)(std::string_view value, PageSettings& settings);
};

constexpr std::array<Setting, 1> kSettings = {{
    {"volume", "a whole number 0-100",
     [](std::string_view value, PageSettings& settings) {
       const auto volume = WholeNumber(value, 0, 100);
       if (volume) settings.volume = *volume;
       return volume.has_value();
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
      parsed.warnings.push_back("setting \"" + std::string(name) + "\" is not one of this program's; ignored");
    } else if (!setting->apply(value, parsed.settings)) {
      parsed.warnings.push_back("setting \"" + std::string(name) + "\" wants " + std::string(setting->wanted) +
                                ", not \"" + std::string(value) + "\"; ignored");
    }
  }
  return parsed;
}

}  // namespace hm
