// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// MacroReader: what the graphics and the music macro language read alike. A read
// position in one macro string; blanks, letters in either case, decimal numbers
// of 16 unsigned bits, and the reference forms that calling code writes into a
// macro ("=" for a number, "X" for a string; see MacroVariables). Each language
// gives the numbers its own ranges and raises its own errors; the reader raises
// none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Extended.hpp"
#include "common/MacroVariables.hpp"

namespace hm {

// The blanks of a macro: space, tab and line feed. Carriage return and the other
// control bytes are not blanks.
constexpr bool IsMacroBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }

// a-z as A-Z; every other byte as it is.
constexpr std::uint8_t MacroUpperCase(std::uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

// What stands where a macro may write a number.
struct MacroNumber {
  enum class Kind : std::uint8_t {
    kAbsent,        // no digit, or digits past 65535
    kWritten,       // digits: their value is `written`
    kReferenced,    // "=" and a numeric reference: its value is `referenced`
    kBadReference,  // an "=" whose reference is cut short, not a number's, or unknown
  };
  Kind kind = Kind::kAbsent;
  std::uint16_t written = 0;
  Extended referenced = 0;  // rounded to a whole number, halves to even; any magnitude
};

class MacroReader {
 public:
  MacroReader() = default;
  // Reads text from its start; the text must outlive the reader.
  explicit MacroReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  // Bytes read so far, 0 to the text's length.
  std::size_t Position() const { return position_; }
  // The byte at the read position; only when not AtEnd().
  std::uint8_t Peek() const { return static_cast<std::uint8_t>(text_[position_]); }
  // That byte, and the position moves past it; only when not AtEnd().
  std::uint8_t Take() { return static_cast<std::uint8_t>(text_[position_++]); }
  // Takes the next byte if it is exactly this one.
  bool TakeIf(std::uint8_t byte) {
    if (AtEnd() || Peek() != byte) return false;
    ++position_;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsMacroBlank(Peek())) ++position_;
  }
  // Skips blanks, then takes the next byte, in upper case; nothing at the end.
  std::optional<std::uint8_t> NextCommand() {
    SkipBlanks();
    if (AtEnd()) return std::nullopt;
    return MacroUpperCase(Take());
  }

  // The number at the read position (blanks are not skipped):
  //  - decimal digits, read one at a time into 16 unsigned bits. Reading stops
  //    before the first byte that is not a digit; without a digit the number is
  //    absent. The digit that takes the value past 65535 is the last one read,
  //    and the number is then absent too (the digits after it are left).
  //  - "=" and a numeric reference: the variable's value, rounded to a whole
  //    number, halves to even. The caller applies its ranges to it.
  // Written numbers stay integers: the common case needs no extended arithmetic.
  MacroNumber ReadNumber(const MacroVariables* variables) {
    if (!AtEnd() && Peek() == '=') return ReadNumberReference(variables);
    return ReadWrittenNumber();
  }

  // The string variable that the reference at the read position (just after its
  // "X") names, and the position moves past the reference; null, with the
  // position left, when the reference is cut short, not a string's, unknown, or
  // variables is null.
  const std::string* ReadStringReference(const MacroVariables* variables);

 private:
  static constexpr std::uint32_t kLargestNumber = 65535;  // digits are read into 16 unsigned bits

  static bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
  MacroNumber ReadWrittenNumber() {
    if (AtEnd() || !IsDigit(Peek())) return {};
    std::uint32_t value = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      value = value * 10 + static_cast<std::uint32_t>(Take() - '0');
      if (value > kLargestNumber) return {};
    }
    return {MacroNumber::Kind::kWritten, static_cast<std::uint16_t>(value)};
  }
  // The "=" and the reference after it.
  MacroNumber ReadNumberReference(const MacroVariables* variables);

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace hm
