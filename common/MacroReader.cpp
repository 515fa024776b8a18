// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/MacroReader.hpp"

#include "common/Rounding.hpp"

namespace hm {

MacroNumber MacroReader::ReadNumberReference(const MacroVariables* variables) {
  ++position_;  // the "="
  // The position now stands at the type byte. When the lookup fails it stays there, past the "="
  // but before the reference.
  const auto value = variables ? variables->FindNumber(text_, position_) : std::nullopt;
  if (!value) return {MacroNumber::Kind::kBadReference};
  position_ += kReferenceSize;
  return {MacroNumber::Kind::kReferenced, 0, RoundHalfEven(*value)};
}

const std::string* MacroReader::ReadStringReference(const MacroVariables* variables) {
  const std::string* text = variables ? variables->FindString(text_, position_) : nullptr;
  // Moves on only after a successful lookup, so the caller can still report the place.
  if (text) position_ += kReferenceSize;
  return text;
}

}  // namespace hm
