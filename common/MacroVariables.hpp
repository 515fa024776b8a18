// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Variables that calling code hands to a graphics or music macro by reference.
// A macro names one with raw bytes: a type byte and then the variable's location,
// a 32-bit little-endian handle into this table.
//   "X" kStringReference h0 h1 h2 h3     runs the string variable as a sub-macro
//   "=" kNumberReference h0 h1 h2 h3     stands for a number (where a number goes)
// The tuner itself uses neither form.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/Extended.hpp"

namespace hm {

inline constexpr std::uint8_t kStringReference = 3;
inline constexpr std::uint8_t kNumberReference = 4;
inline constexpr std::size_t kReferenceSize = 5;  // the type byte and four location bytes

class MacroVariables {
 public:
  // Adds a variable and gives back the bytes that refer to it in a macro.
  std::string AddString(std::string value);
  std::string AddNumber(Extended value);

  // The variable the reference at macro[position..position+4] names, if the type
  // byte is right and the handle is known.
  const std::string* FindString(std::string_view macro, std::size_t position) const;
  std::optional<Extended> FindNumber(std::string_view macro, std::size_t position) const;

 private:
  static std::string Reference(std::uint8_t type, std::uint32_t handle);
  static std::optional<std::uint32_t> Handle(std::uint8_t type, std::string_view macro, std::size_t position);

  std::deque<std::string> strings_;
  std::deque<Extended> numbers_;
};

}  // namespace hm
