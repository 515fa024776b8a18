// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/ParseNumber.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/Extended.hpp"

namespace hm {
namespace {

// A decimal mantissa holds at most this many digits; it is then exact as an integer.
constexpr int kMaxMantissaDigits = 18;
// Exponent digits worth more than this make the number 0.
constexpr int kMaxExponentDigitsValue = 324;
// With an exponent, the effective exponent must lie within -306..306.
constexpr int kMaxEffectiveExponent = 306;
// The largest radix value before it is read in two's complement.
constexpr std::uint32_t kMaxRadixValue = 0xFFFF;

// Powers of ten that an extended real (64-bit mantissa) holds exactly.
constexpr std::array<Extended, kMaxMantissaDigits + 1> kExactPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

bool IsBlank(unsigned char byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }
bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The worth of a radix digit: 0-9 for the digits, 10-35 for letters in either
// case, and a worth no base accepts for anything else.
unsigned DigitWorth(unsigned char byte) {
  if (IsDigit(byte)) return byte - '0';
  if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'z') return byte - 'a' + 10;
  return 99;
}

// A non-negative integer of any size, 32 bits a word, least significant first:
// just enough arithmetic to round 10^n to the nearest extended real.
class BigNatural {
 public:
  explicit BigNatural(std::uint32_t value) : words_{value} {}

  void MultiplyBy10() {
    std::uint64_t carry = 0;
    for (auto& word : words_) {
      const std::uint64_t product = std::uint64_t{word} * 10 + carry;
      word = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
  }

  int BitLength() const {
    const std::uint32_t top = words_.back();
    return static_cast<int>(words_.size() - 1) * 32 + (32 - __builtin_clz(top));
  }

  bool Bit(int index) const { return (words_[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1U; }

  // The nearest extended real, halves to even.
  Extended ToExtended() const {
    const int length = BitLength();
    const int low = length > 64 ? length - 64 : 0;  // lowest bit kept in the mantissa
    std::uint64_t mantissa = 0;
    for (int index = length - 1; index >= low; --index) mantissa = (mantissa << 1) | (Bit(index) ? 1 : 0);
    int shift = low;
    if (low > 0) {
      const bool half = Bit(low - 1);
      bool sticky = false;
      for (int index = 0; index < low - 1 && !sticky; ++index) sticky = Bit(index);
      if (half && (sticky || (mantissa & 1) != 0)) {
        ++mantissa;
        if (mantissa == 0) {  // carried out of 64 bits: 2^64
          mantissa = std::uint64_t{1} << 63;
          ++shift;
        }
      }
    }
    return std::ldexp(static_cast<Extended>(mantissa), shift);
  }

 private:
  std::vector<std::uint32_t> words_;
};

// 10^n for 0 <= n <= 306: exact constants up to 10^18, above that the nearest
// extended real to the exact power, computed once.
Extended PowerOfTen(int n) {
  if (n <= kMaxMantissaDigits) return kExactPowersOfTen[static_cast<std::size_t>(n)];
  static const auto kPowers = [] {
    std::array<Extended, kMaxEffectiveExponent + 1> powers{};
    BigNatural power(1);
    for (std::size_t k = 0; k < powers.size(); ++k) {
      powers[k] = power.ToExtended();
      power.MultiplyBy10();
    }
    return powers;
  }();
  return kPowers[static_cast<std::size_t>(n)];
}

// Reads a number from text starting at pos, advancing pos past every byte the
// grammar accepts.
class NumberReader {
 public:
  NumberReader(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}

  std::size_t Position() const { return pos_; }

  Extended Read() {
    while (IsBlank(Peek())) ++pos_;
    if (Peek() == '&') return ReadRadix();
    return ReadDecimal();
  }

 private:
  // The byte at the read position, or 0 at the end (byte 0 starts no number either).
  unsigned char Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  bool Accept(char wanted) {
    if (AtEnd() || text_[pos_] != wanted) return false;
    ++pos_;
    return true;
  }

  // "&", an optional radix letter, then digits into an unsigned 16-bit value read
  // in two's complement.
  Extended ReadRadix() {
    ++pos_;  // the "&"
    unsigned base = 8;
    switch (Peek()) {
      case 'H': case 'h': base = 16; ++pos_; break;
      case 'O': case 'o': case 'Q': case 'q': base = 8; ++pos_; break;
      case 'B': case 'b': base = 2; ++pos_; break;
      default: break;  // bare "&": octal, the byte is not consumed
    }
    std::uint32_t value = 0;
    bool anyDigit = false;
    bool overflow = false;
    while (!AtEnd() && DigitWorth(Peek()) < base) {
      if (!overflow) {
        value = value * base + DigitWorth(Peek());
        overflow = value > kMaxRadixValue;
      }
      anyDigit = true;
      ++pos_;
    }
    if (!anyDigit || overflow) return 0.0L;
    return static_cast<Extended>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
  }

  // Digits of the mantissa: appended to mantissa while it has room, all counted.
  int ReadMantissaDigits(std::uint64_t& mantissa, int& digitCount) {
    int read = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      if (digitCount < kMaxMantissaDigits) mantissa = mantissa * 10 + (Peek() - '0');
      ++digitCount;
      ++read;
      ++pos_;
    }
    return read;
  }

  Extended ReadDecimal() {
    const bool negative = Peek() == '-';
    if (Peek() == '+' || Peek() == '-') ++pos_;
    std::uint64_t mantissa = 0;
    int digitCount = 0;
    ReadMantissaDigits(mantissa, digitCount);
    int digitsAfterPoint = 0;
    if (Accept('.')) digitsAfterPoint = ReadMantissaDigits(mantissa, digitCount);
    if (digitCount == 0) return 0.0L;

    bool hasExponent = false;
    bool exponentValid = true;
    int exponent = 0;
    if (const unsigned char letter = Peek(); letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
      hasExponent = true;
      ++pos_;
      exponentValid = ReadExponent(exponent);
    }
    if (digitCount > kMaxMantissaDigits || !exponentValid) return 0.0L;

    const int effective = exponent - digitsAfterPoint;
    if (hasExponent && (effective < -kMaxEffectiveExponent || effective > kMaxEffectiveExponent)) return 0.0L;
    Extended value = static_cast<Extended>(mantissa);
    value = effective >= 0 ? value * PowerOfTen(effective) : value / PowerOfTen(-effective);
    return negative ? -value : value;
  }

  // After the exponent letter: an optional sign and at least one digit. False when
  // there is no digit or the digits are worth more than 324.
  bool ReadExponent(int& exponent) {
    const bool negative = Peek() == '-';
    if (Peek() == '+' || Peek() == '-') ++pos_;
    int value = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    while (!AtEnd() && IsDigit(Peek())) {
      if (!tooLarge) {
        value = value * 10 + (Peek() - '0');
        tooLarge = value > kMaxExponentDigitsValue;
      }
      anyDigit = true;
      ++pos_;
    }
    exponent = negative ? -value : value;
    return anyDigit && !tooLarge;
  }

  std::string_view text_;
  std::size_t pos_;
};

}  // namespace

Extended ParseNumberPrefix(std::string_view text, std::size_t& consumed) {
  NumberReader reader(text, 0);
  const Extended value = reader.Read();
  consumed = reader.Position();
  return value;
}

Extended ParseNumber(std::string_view text) {
  std::size_t consumed = 0;
  return ParseNumberPrefix(text, consumed);
}

}  // namespace hm
