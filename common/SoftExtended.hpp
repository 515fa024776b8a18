// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An extended real in software, for platforms whose long double is not the
// 80-bit extended format (the browser's wasm has a 113-bit long double, other
// targets a plain double). It has the extended format's arithmetic exactly:
// a 64-bit mantissa with an explicit integer bit, a 15-bit exponent (bias 16383),
// subnormals, signed zeros, infinities and NaNs, and every +, -, *, / and every
// narrowing conversion rounded once, to nearest, ties to even. So numbers typed
// in, drawn and played come out the same on every platform.
//
// Encoding (as in memory): sign, biased exponent 0-32767, mantissa.
//   exponent 1-32766, mantissa bit 63 set   normal: mantissa x 2^(exponent - 16383 - 63)
//   exponent 0, mantissa bit 63 clear       zero or subnormal: mantissa x 2^(1 - 16383 - 63)
//   exponent 32767, mantissa 2^63           infinity
//   exponent 32767, any other mantissa      NaN (operations make the quiet "indefinite"
//                                           NaN: negative, mantissa 0xC000000000000000)
// Every operation is constexpr, so constants of the type can be computed at
// compile time. Only the default rounding (to nearest, ties to even) exists.

#include <bit>  // std::countl_zero
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>

namespace hm {

// std::bit_cast, which the browser build's C++ library lacks.
template <typename To, typename From>
constexpr To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

class SoftExtended {
 public:
  static constexpr int kMantissaBits = 64;
  static constexpr int kExponentBias = 16383;
  static constexpr std::uint16_t kMaxBiasedExponent = 0x7FFF;  // infinities and NaNs
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  // +0.
  constexpr SoftExtended() = default;
  // Exact: every double, float and 64-bit integer is an extended real.
  constexpr SoftExtended(double value) : SoftExtended(FromDouble(value)) {}  // NOLINT: as long double
  constexpr SoftExtended(float value) : SoftExtended(FromDouble(static_cast<double>(value))) {}  // NOLINT
  template <std::integral Integer>
  constexpr SoftExtended(Integer value) : SoftExtended(FromInteger(value)) {}  // NOLINT
  // The platform's long double, rounded to nearest (ties to even) where it is
  // wider: exact for the program's long double constants (1e18L, 0x1p128L -
  // 0x1p103L), which are extended reals. Where long double is the x87 format
  // itself (native builds, for tests) the fields are copied.
  constexpr SoftExtended(long double value);  // NOLINT: as long double

  // The value with these fields, as in the encoding above.
  static constexpr SoftExtended FromBits(bool negative, std::uint16_t biasedExponent, std::uint64_t mantissa) {
    SoftExtended value;
    value.negative_ = negative;
    value.exponent_ = static_cast<std::uint16_t>(biasedExponent & kMaxBiasedExponent);
    value.mantissa_ = mantissa;
    return value;
  }
  // The nearest extended real (ties to even) to an IEEE binary128 (quad)
  // number given by its two 64-bit halves: the wasm long double.
  static constexpr SoftExtended FromBinary128(std::uint64_t high, std::uint64_t low) {
    return FromQuadBits((U128{high} << 64) | low);
  }
  constexpr bool Negative() const { return negative_; }
  constexpr std::uint16_t BiasedExponent() const { return exponent_; }
  constexpr std::uint64_t Mantissa() const { return mantissa_; }

  // Rounded to nearest, ties to even, with the narrower format's subnormals;
  // beyond its range, infinity. A NaN gives a quiet NaN.
  explicit constexpr operator double() const { return BitCast<double>(Narrow(53, 1023, 2047, 63)); }
  explicit constexpr operator float() const {
    return BitCast<float>(static_cast<std::uint32_t>(Narrow(24, 127, 255, 31)));
  }
  // Truncated toward zero, as a cast from a real type; the value must fit the
  // integer type (as for any real type, anything else is undefined).
  template <std::integral Integer>
  explicit constexpr operator Integer() const {
    const std::uint64_t magnitude = TruncatedMagnitude();
    if constexpr (std::is_signed_v<Integer>) {
      return negative_ ? static_cast<Integer>(-static_cast<std::int64_t>(magnitude - 1) - 1)
                       : static_cast<Integer>(magnitude);
    } else {
      return static_cast<Integer>(negative_ ? 0 - magnitude : magnitude);
    }
  }
  // Nonzero (NaN included), as for any real type.
  explicit constexpr operator bool() const { return exponent_ != 0 || mantissa_ != 0; }

  constexpr bool IsNan() const { return exponent_ == kMaxBiasedExponent && mantissa_ != kIntegerBit; }
  constexpr bool IsInfinite() const { return exponent_ == kMaxBiasedExponent && mantissa_ == kIntegerBit; }
  constexpr bool IsFinite() const { return exponent_ != kMaxBiasedExponent; }
  constexpr bool IsZero() const { return exponent_ == 0 && mantissa_ == 0; }

  constexpr SoftExtended operator-() const { return FromBits(!negative_, exponent_, mantissa_); }
  constexpr SoftExtended operator+() const { return *this; }

  friend constexpr SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) { return Add(a, b, false); }
  friend constexpr SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) { return Add(a, b, true); }
  friend constexpr SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) { return Multiply(a, b); }
  friend constexpr SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) { return Divide(a, b); }
  constexpr SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
  constexpr SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
  constexpr SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
  constexpr SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

  // IEEE comparisons: a NaN is unordered (only != holds), +0 equals -0.
  friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) {
    return Compare(a, b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(const SoftExtended& a, const SoftExtended& b) {
    return Compare(a, b);
  }

  // The whole number this rounds to: by the default rounding (nearbyint, ties to
  // even), toward minus infinity (floor), plus infinity (ceil) or zero (trunc).
  // The sign of a zero result is the argument's. Infinities and NaNs stay.
  enum class Rounding { NearestEven, Down, Up, TowardZero };
  constexpr SoftExtended ToWhole(Rounding rounding) const;
  // Multiplied by 2^power, rounded once (only results beyond the normal range round).
  constexpr SoftExtended ScaledBy(long power) const;
  // fraction x 2^power == *this with |fraction| in [0.5, 1); 0 for a zero, an
  // infinity or a NaN, which are returned as they are.
  constexpr SoftExtended Fraction(int& power) const;

 private:
  __extension__ using U128 = unsigned __int128;

  // mantissa x 2^exponent; for a nonzero finite value.
  struct Unpacked {
    std::uint64_t mantissa;
    int exponent;
  };

  static constexpr int kMinExponent = 1 - kExponentBias - 63;  // of a subnormal's mantissa

  static constexpr SoftExtended Infinity(bool negative) { return FromBits(negative, kMaxBiasedExponent, kIntegerBit); }
  static constexpr SoftExtended Indefinite() { return FromBits(true, kMaxBiasedExponent, 0xC000000000000000ULL); }
  static constexpr SoftExtended Zero(bool negative) { return FromBits(negative, 0, 0); }
  static constexpr SoftExtended QuietNan(const SoftExtended& nan) {
    return FromBits(nan.negative_, kMaxBiasedExponent, nan.mantissa_ | (kIntegerBit >> 1));
  }

  static constexpr int LeadingZeros(U128 value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
  }
  // value >> count, the bits shifted out ORed into bit 0 (so that rounding still
  // sees that something was there).
  static constexpr U128 ShiftRightSticky(U128 value, long count) {
    if (count <= 0) return value;
    if (count >= 128) return value != 0 ? 1 : 0;
    const U128 lost = value & ((U128{1} << count) - 1);
    return (value >> count) | (lost != 0 ? 1 : 0);
  }

  constexpr Unpacked Unpack() const {
    return exponent_ == 0 ? Unpacked{mantissa_, kMinExponent} : Unpacked{mantissa_, exponent_ - kExponentBias - 63};
  }

  // The extended real nearest to significand x 2^exponent (ties to even). Bit 0
  // of significand may be a sticky bit standing for nonzero bits below it, as
  // long as it lies at least two places below the kept mantissa.
  static constexpr SoftExtended Round(bool negative, long exponent, U128 significand) {
    if (significand == 0) return Zero(negative);
    const int shift = LeadingZeros(significand);
    significand <<= shift;
    exponent -= shift;
    // The leading bit is now bit 127, worth 2^(exponent + 127).
    long biased = exponent + 127 + kExponentBias;
    if (biased >= kMaxBiasedExponent) return Infinity(negative);
    if (biased < 1) {
      significand = ShiftRightSticky(significand, 1 - biased);
      biased = 0;
    }
    auto mantissa = static_cast<std::uint64_t>(significand >> 64);
    const auto rest = static_cast<std::uint64_t>(significand);
    if (rest > kIntegerBit || (rest == kIntegerBit && (mantissa & 1) != 0)) {
      ++mantissa;
      if (mantissa == 0) {  // carried out of the top: the next binade
        mantissa = kIntegerBit;
        if (++biased >= kMaxBiasedExponent) return Infinity(negative);
      }
    }
    if (biased == 0 && (mantissa & kIntegerBit) != 0) biased = 1;  // a subnormal rounded up to the smallest normal
    return FromBits(negative, static_cast<std::uint16_t>(biased), mantissa);
  }

  static constexpr SoftExtended FromDouble(double value) {
    const auto bits = BitCast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
      return fraction == 0 ? Infinity(negative)
                           : FromBits(negative, kMaxBiasedExponent, kIntegerBit | (fraction << 11));
    }
    if (biased == 0) return Round(negative, -1074, fraction);  // zero or subnormal: exact
    return FromBits(negative, static_cast<std::uint16_t>(biased - 1023 + kExponentBias),
                    kIntegerBit | (fraction << 11));
  }

  template <typename LongDouble>  // long double: a template, so only its own format's branch is compiled
  static constexpr SoftExtended FromLongDouble(LongDouble value) {
    using Limits = std::numeric_limits<LongDouble>;
    if constexpr (Limits::digits == 113 && Limits::max_exponent == 16384) {
      return FromQuadBits(BitCast<U128>(value));
    } else if constexpr (Limits::digits == 64) {
      // The x87 format: sign and exponent in bytes 8-9, the mantissa in 0-7 (at
      // run time only: the format's padding bytes keep it from compile time).
      unsigned char bytes[sizeof(long double)] = {};
      __builtin_memcpy(bytes, &value, sizeof value);
      std::uint64_t mantissa = 0;
      __builtin_memcpy(&mantissa, bytes, 8);
      const auto top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
      return FromBits((top & 0x8000) != 0, static_cast<std::uint16_t>(top & kMaxBiasedExponent), mantissa);
    } else {
      static_assert(Limits::digits == 53, "a long double of a format this conversion does not know");
      return FromDouble(static_cast<double>(value));
    }
  }

  // IEEE binary128: sign, the same 15-bit exponent as the extended format, a
  // 112-bit fraction; rounded once to the 64-bit mantissa.
  static constexpr SoftExtended FromQuadBits(U128 bits) {
    const bool negative = (bits >> 127) != 0;
    const auto biased = static_cast<int>((bits >> 112) & kMaxBiasedExponent);
    const U128 fraction = bits & ((U128{1} << 112) - 1);
    if (biased == kMaxBiasedExponent) {
      return fraction == 0 ? Infinity(negative)
                           : FromBits(negative, kMaxBiasedExponent, kIntegerBit | static_cast<std::uint64_t>(fraction >> 49));
    }
    if (biased == 0) return Round(negative, 1 - kExponentBias - 112, fraction);
    return Round(negative, biased - kExponentBias - 112, fraction | (U128{1} << 112));
  }

  template <std::integral Integer>
  static constexpr SoftExtended FromInteger(Integer value) {
    if constexpr (std::is_signed_v<Integer>) {
      const auto wide = static_cast<std::int64_t>(value);
      const std::uint64_t magnitude = wide < 0 ? 0 - static_cast<std::uint64_t>(wide) : static_cast<std::uint64_t>(wide);
      return Round(wide < 0, 0, magnitude);
    } else {
      return Round(false, 0, static_cast<std::uint64_t>(value));
    }
  }

  // The bits of the nearest real with a precision-bit significand (hidden bit
  // included), this exponent bias and this all-ones exponent, the sign at signBit.
  constexpr std::uint64_t Narrow(int precision, int bias, int maxBiased, int signBit) const {
    const int fieldShift = precision - 1;
    const std::uint64_t sign = std::uint64_t{negative_} << signBit;
    const std::uint64_t allOnes = static_cast<std::uint64_t>(maxBiased) << fieldShift;
    if (IsNan()) return sign | allOnes | (std::uint64_t{1} << (fieldShift - 1)) | ((mantissa_ << 1) >> (65 - precision));
    if (IsInfinite()) return sign | allOnes;
    if (IsZero()) return sign;
    Unpacked value = Unpack();
    const int normalise = std::countl_zero(value.mantissa);
    value.mantissa <<= normalise;
    value.exponent -= normalise;
    long biased = value.exponent + 63 + bias;  // of the leading bit
    long drop = 64 - precision;
    if (biased < 1) {
      drop += 1 - biased;
      biased = 0;
    }
    // Two places kept below the significand: the half bit and a sticky bit.
    const U128 kept = ShiftRightSticky(U128{value.mantissa} << 2, drop);
    auto significand = static_cast<std::uint64_t>(kept >> 2);
    const auto below = static_cast<unsigned>(kept & 3);
    if (below > 2 || (below == 2 && (significand & 1) != 0)) ++significand;
    const std::uint64_t hidden = std::uint64_t{1} << fieldShift;
    if (significand >= (hidden << 1)) {  // carried into the next binade
      significand >>= 1;
      ++biased;
    }
    if (biased == 0 && significand >= hidden) biased = 1;
    if (biased >= maxBiased) return sign | allOnes;
    return sign | (static_cast<std::uint64_t>(biased) << fieldShift) | (significand & (hidden - 1));
  }

  constexpr std::uint64_t TruncatedMagnitude() const {
    if (!IsFinite() || IsZero()) return 0;
    const Unpacked value = Unpack();
    if (value.exponent >= 0) return value.exponent >= 64 ? 0 : value.mantissa << value.exponent;
    return value.exponent <= -64 ? 0 : value.mantissa >> -value.exponent;
  }

  static constexpr SoftExtended Add(const SoftExtended& a, SoftExtended b, bool subtract) {
    if (subtract) b = -b;
    if (a.IsNan()) return QuietNan(a);
    if (b.IsNan()) return QuietNan(b);
    if (a.IsInfinite() || b.IsInfinite()) {
      if (a.IsInfinite() && b.IsInfinite() && a.negative_ != b.negative_) return Indefinite();
      return a.IsInfinite() ? a : b;
    }
    if (a.IsZero() && b.IsZero()) return Zero(a.negative_ && b.negative_);
    if (a.IsZero()) return b;
    if (b.IsZero()) return a;
    Unpacked x = a.Unpack();
    Unpacked y = b.Unpack();
    bool xNegative = a.negative_;
    bool yNegative = b.negative_;
    if (x.exponent < y.exponent) {
      const Unpacked t = x;
      x = y;
      y = t;
      xNegative = b.negative_;
      yNegative = a.negative_;
    }
    // 62 places below the mantissas: room for exact alignment of close operands
    // and for the guard and sticky bits of distant ones; bit 127 stays free for a carry.
    const U128 xs = U128{x.mantissa} << 62;
    const U128 ys = ShiftRightSticky(U128{y.mantissa} << 62, x.exponent - y.exponent);
    const long exponent = x.exponent - 62;
    if (xNegative == yNegative) return Round(xNegative, exponent, xs + ys);
    if (xs == ys) return Zero(false);
    return xs > ys ? Round(xNegative, exponent, xs - ys) : Round(yNegative, exponent, ys - xs);
  }

  static constexpr SoftExtended Multiply(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.IsNan()) return QuietNan(a);
    if (b.IsNan()) return QuietNan(b);
    if (a.IsInfinite() || b.IsInfinite()) {
      if (a.IsZero() || b.IsZero()) return Indefinite();
      return Infinity(negative);
    }
    if (a.IsZero() || b.IsZero()) return Zero(negative);
    const Unpacked x = a.Unpack();
    const Unpacked y = b.Unpack();
    return Round(negative, long{x.exponent} + y.exponent, U128{x.mantissa} * y.mantissa);
  }

  static constexpr SoftExtended Divide(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.IsNan()) return QuietNan(a);
    if (b.IsNan()) return QuietNan(b);
    if (a.IsInfinite()) return b.IsInfinite() ? Indefinite() : Infinity(negative);
    if (b.IsInfinite()) return Zero(negative);
    if (b.IsZero()) return a.IsZero() ? Indefinite() : Infinity(negative);
    if (a.IsZero()) return Zero(negative);
    Unpacked x = a.Unpack();
    Unpacked y = b.Unpack();
    const int xShift = std::countl_zero(x.mantissa);
    const int yShift = std::countl_zero(y.mantissa);
    x.mantissa <<= xShift;
    y.mantissa <<= yShift;
    // 2^127 / 2^64 < quotient < 2^128 / 2^63: 64 or 65 bits, then a guard bit and
    // a sticky bit from the remainder.
    const U128 numerator = U128{x.mantissa} << 64;
    const U128 quotient = numerator / y.mantissa;
    const U128 twiceRemainder = (numerator % y.mantissa) << 1;
    const unsigned guard = twiceRemainder >= y.mantissa ? 1 : 0;
    const unsigned sticky = twiceRemainder != (guard != 0 ? U128{y.mantissa} : U128{0}) ? 1 : 0;
    const long exponent = long{x.exponent} - xShift - (long{y.exponent} - yShift) - 64 - 2;
    return Round(negative, exponent, (quotient << 2) | (guard << 1) | sticky);
  }

  static constexpr std::partial_ordering Compare(const SoftExtended& a, const SoftExtended& b) {
    if (a.IsNan() || b.IsNan()) return std::partial_ordering::unordered;
    if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
    if (a.negative_ != b.negative_) return a.negative_ ? std::partial_ordering::less : std::partial_ordering::greater;
    // Same sign: the encoding orders magnitudes (exponent first, then mantissa).
    const auto magnitude = [](const SoftExtended& v) { return (U128{v.exponent_} << 64) | v.mantissa_; };
    const U128 x = magnitude(a);
    const U128 y = magnitude(b);
    if (x == y) return std::partial_ordering::equivalent;
    return (x < y) != a.negative_ ? std::partial_ordering::less : std::partial_ordering::greater;
  }

  bool negative_ = false;
  std::uint16_t exponent_ = 0;
  std::uint64_t mantissa_ = 0;
};

constexpr SoftExtended::SoftExtended(long double value) : SoftExtended(FromLongDouble<long double>(value)) {}

constexpr SoftExtended SoftExtended::ToWhole(Rounding rounding) const {
  if (!IsFinite() || IsZero()) return *this;
  const Unpacked value = Unpack();
  if (value.exponent >= 0) return *this;  // no fraction bits
  // Whole part and fraction of mantissa x 2^exponent; below 2^-64 only "a little".
  const long places = -static_cast<long>(value.exponent);
  U128 whole = 0;
  U128 fraction = 0;
  U128 half = 0;
  if (places < 127) {
    whole = U128{value.mantissa} >> places;
    fraction = U128{value.mantissa} & ((U128{1} << places) - 1);
    half = U128{1} << (places - 1);
  } else {
    fraction = 1;
    half = 2;
  }
  bool up = false;  // away from zero
  switch (rounding) {
    case Rounding::NearestEven: up = fraction > half || (fraction == half && (whole & 1) != 0); break;
    case Rounding::Down: up = negative_ && fraction != 0; break;
    case Rounding::Up: up = !negative_ && fraction != 0; break;
    case Rounding::TowardZero: break;
  }
  if (up) ++whole;
  return Round(negative_, 0, whole);  // exact; a zero keeps the argument's sign
}

constexpr SoftExtended SoftExtended::ScaledBy(long power) const {
  if (!IsFinite() || IsZero()) return *this;
  // Beyond these every finite value has overflowed or underflowed already.
  constexpr long kLimit = 4 * kExponentBias;
  power = power > kLimit ? kLimit : (power < -kLimit ? -kLimit : power);
  const Unpacked value = Unpack();
  return Round(negative_, value.exponent + power, value.mantissa);
}

constexpr SoftExtended SoftExtended::Fraction(int& power) const {
  power = 0;
  if (!IsFinite() || IsZero()) return *this;
  Unpacked value = Unpack();
  const int normalise = std::countl_zero(value.mantissa);
  value.mantissa <<= normalise;
  value.exponent -= normalise;
  power = value.exponent + 64;
  return FromBits(negative_, kExponentBias - 1, value.mantissa);
}

// The <cmath> functions the services use on extended reals, under their usual
// names; found by argument-dependent lookup and, below, also as std:: overloads
// so that code written for long double compiles unchanged.
constexpr SoftExtended fabs(const SoftExtended& x) { return SoftExtended::FromBits(false, x.BiasedExponent(), x.Mantissa()); }
constexpr SoftExtended copysign(const SoftExtended& x, const SoftExtended& sign) {
  return SoftExtended::FromBits(sign.Negative(), x.BiasedExponent(), x.Mantissa());
}
constexpr bool signbit(const SoftExtended& x) { return x.Negative(); }
constexpr bool isfinite(const SoftExtended& x) { return x.IsFinite(); }
constexpr bool isinf(const SoftExtended& x) { return x.IsInfinite(); }
constexpr bool isnan(const SoftExtended& x) { return x.IsNan(); }
constexpr bool isless(const SoftExtended& x, const SoftExtended& y) { return x < y; }
constexpr bool islessequal(const SoftExtended& x, const SoftExtended& y) { return x <= y; }
constexpr bool isgreater(const SoftExtended& x, const SoftExtended& y) { return x > y; }
constexpr bool isgreaterequal(const SoftExtended& x, const SoftExtended& y) { return x >= y; }
constexpr bool isunordered(const SoftExtended& x, const SoftExtended& y) { return x.IsNan() || y.IsNan(); }
constexpr SoftExtended floor(const SoftExtended& x) { return x.ToWhole(SoftExtended::Rounding::Down); }
constexpr SoftExtended ceil(const SoftExtended& x) { return x.ToWhole(SoftExtended::Rounding::Up); }
constexpr SoftExtended trunc(const SoftExtended& x) { return x.ToWhole(SoftExtended::Rounding::TowardZero); }
// The default rounding is the only one: to nearest, ties to even.
constexpr SoftExtended nearbyint(const SoftExtended& x) { return x.ToWhole(SoftExtended::Rounding::NearestEven); }
constexpr SoftExtended rint(const SoftExtended& x) { return nearbyint(x); }
constexpr SoftExtended ldexp(const SoftExtended& x, int power) { return x.ScaledBy(power); }
constexpr SoftExtended scalbn(const SoftExtended& x, int power) { return x.ScaledBy(power); }
constexpr SoftExtended frexp(const SoftExtended& x, int* power) { return x.Fraction(*power); }

// For diagnostics (test messages): the nearest double and the three fields in hex.
std::ostream& operator<<(std::ostream& out, const SoftExtended& x);

}  // namespace hm

namespace std {

using hm::ceil;
using hm::copysign;
using hm::fabs;
using hm::floor;
using hm::frexp;
using hm::isfinite;
using hm::isgreater;
using hm::isgreaterequal;
using hm::isinf;
using hm::isless;
using hm::islessequal;
using hm::isnan;
using hm::isunordered;
using hm::ldexp;
using hm::nearbyint;
using hm::rint;
using hm::scalbn;
using hm::signbit;
using hm::trunc;

template <>
class numeric_limits<hm::SoftExtended> {
  using T = hm::SoftExtended;

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr float_denorm_style has_denorm = denorm_present;
  static constexpr bool has_denorm_loss = false;
  static constexpr float_round_style round_style = round_to_nearest;
  static constexpr bool is_iec559 = true;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  static constexpr int radix = 2;
  static constexpr int min_exponent = -16381;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent = 16384;
  static constexpr int max_exponent10 = 4932;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;

  static constexpr T min() noexcept { return T::FromBits(false, 1, T::kIntegerBit); }
  static constexpr T max() noexcept { return T::FromBits(false, 0x7FFE, ~std::uint64_t{0}); }
  static constexpr T lowest() noexcept { return T::FromBits(true, 0x7FFE, ~std::uint64_t{0}); }
  static constexpr T epsilon() noexcept { return T::FromBits(false, 16383 - 63, T::kIntegerBit); }
  static constexpr T round_error() noexcept { return T(0.5); }
  static constexpr T infinity() noexcept { return T::FromBits(false, 0x7FFF, T::kIntegerBit); }
  static constexpr T quiet_NaN() noexcept { return T::FromBits(false, 0x7FFF, 0xC000000000000000ULL); }
  static constexpr T signaling_NaN() noexcept { return T::FromBits(false, 0x7FFF, 0xA000000000000000ULL); }
  static constexpr T denorm_min() noexcept { return T::FromBits(false, 0, 1); }
};

}  // namespace std
