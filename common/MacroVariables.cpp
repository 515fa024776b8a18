// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/MacroVariables.hpp"

namespace hm {

std::string MacroVariables::Reference(std::uint8_t type, std::uint32_t handle) {
  std::string bytes(1, static_cast<char>(type));
  // Lowest byte first: number handle 258 gives the bytes 4, 2, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((handle >> shift) & 0xFF));
  return bytes;
}

std::optional<std::uint32_t> MacroVariables::Handle(std::uint8_t type, std::string_view macro, std::size_t position) {
  // The position is compared first because the unsigned subtraction would wrap round if it lay
  // past the end.
  if (position > macro.size() || macro.size() - position < kReferenceSize) return std::nullopt;
  if (static_cast<std::uint8_t>(macro[position]) != type) return std::nullopt;
  std::uint32_t handle = 0;
  // The inner cast keeps a byte above 0x7F from being sign-extended into the higher bytes of the
  // handle.
  for (std::size_t i = 0; i < 4; ++i)
    handle |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(macro[position + 1 + i])) << (8 * i);
  return handle;
}

std::string MacroVariables::AddString(std::string value) {
  // The handle is the new element's index. Nothing here removes elements, and push_back on a deque
  // leaves the others in place, so earlier handles and pointers from FindString stay good.
  strings_.push_back(std::move(value));
  return Reference(kStringReference, static_cast<std::uint32_t>(strings_.size() - 1));
}

std::string MacroVariables::AddNumber(Extended value) {
  numbers_.push_back(value);
  return Reference(kNumberReference, static_cast<std::uint32_t>(numbers_.size() - 1));
}

const std::string* MacroVariables::FindString(std::string_view macro, std::size_t position) const {
  auto handle = Handle(kStringReference, macro, position);
  if (!handle || *handle >= strings_.size()) return nullptr;
  return &strings_[*handle];
}

std::optional<Extended> MacroVariables::FindNumber(std::string_view macro, std::size_t position) const {
  auto handle = Handle(kNumberReference, macro, position);
  // Strings and numbers are counted separately, so the same handle can exist in both tables.
  if (!handle || *handle >= numbers_.size()) return std::nullopt;
  return numbers_[*handle];
}

}  // namespace hm
