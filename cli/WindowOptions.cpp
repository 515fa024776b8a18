// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/WindowOptions.hpp"

#include <charconv>

namespace hm {
namespace {

std::optional<int> ReadSide(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Scaling> ReadScaling(const std::string& name) {
  if (name == "sharp") return Scaling::Sharp;
  if (name == "integer") return Scaling::Integer;
  if (name == "fit") return Scaling::Fit;
  return std::nullopt;
}

std::optional<WindowSize> ReadWindowSize(const std::string& text, std::string& fault) {
  const std::size_t x = text.find('x');
  const std::optional<int> width = x == std::string::npos ? std::nullopt : ReadSide(std::string_view(text).substr(0, x));
  const std::optional<int> height = x == std::string::npos ? std::nullopt : ReadSide(std::string_view(text).substr(x + 1));
  if (!width || !height) {
    fault = "\"" + text + "\" is not WIDTHxHEIGHT in pixels (such as 1280x960)";
    return std::nullopt;
  }
  if (*width < kMinimumWindowSize.width || *height < kMinimumWindowSize.height || *width > kLargestWindowSide ||
      *height > kLargestWindowSide) {
    fault = "\"" + text + "\" is outside " + std::to_string(kMinimumWindowSize.width) + "x" +
            std::to_string(kMinimumWindowSize.height) + " to " + std::to_string(kLargestWindowSide) + "x" +
            std::to_string(kLargestWindowSide);
    return std::nullopt;
  }
  return WindowSize{*width, *height};
}

}  // namespace hm
