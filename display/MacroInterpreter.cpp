// The graphics macro language: one-letter commands that move the graphics cursor
// in eight directions and draw along the way, with colour, scale, rotation,
// absolute and relative moves, area fill and sub-macros.
//
// The reference forms, which only macros assembled by calling code contain:
//   "X" + 5 reference bytes   runs that string variable in place: it shares the
//                             settings and the pending "B"/"N" flags, which are
//                             cleared after it as after any command. Nesting
//                             deeper than kMaxNesting is out of room (error 7).
//   "=" + 5 reference bytes   a number wherever digits may stand (for a count also
//                             after its sign: "U-=" negates). The value is rounded
//                             to a whole number, halves to even, and then must lie
//                             in the range of that place like written digits
//                             (0-65535 for a plain number, -32767 to 32767 for a
//                             count), else it counts as absent.
// A reference that is cut short, of the wrong type or unknown is malformed (error 5).

#include "display/MacroInterpreter.hpp"

#include <cmath>
#include <numbers>

#include "display/Display.hpp"
#include "display/Rounding.hpp"
#include "common/RunTimeError.hpp"

namespace hm {

namespace {

constexpr std::uint32_t kPlainNumberLimit = 65535;  // digits read into 16 unsigned bits
constexpr std::int32_t kCountLimit = 32767;         // a larger count counts as absent
constexpr int kScaleDivisor = 4;                    // n units cover n x scale / 4 pixels
constexpr int kMaxScale = 255;
constexpr int kMaxQuarterTurns = 3;                 // "A" 0-3
constexpr int kFullTurnDegrees = 360;               // "TA" -360 to 360

bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }
bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
std::uint8_t UpperCase(std::uint8_t byte) { return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 32) : byte; }

[[noreturn]] void Malformed() { RaiseRunTimeError(kIllegalFunctionCall); }

// The displacement of one unit of each of the eight move commands.
struct Direction {
  std::uint8_t letter;
  std::int8_t dx;
  std::int8_t dy;
};
constexpr Direction kDirections[] = {
    {'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0}, {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1},
};

const Direction* FindDirection(std::uint8_t letter) {
  for (const Direction& direction : kDirections)
    if (direction.letter == letter) return &direction;
  return nullptr;
}

// Digits read into a 16-bit unsigned value. Reading stops before the first byte
// that is not a digit, or just after the digit that takes the value past 65535:
// the number is then absent and the digits after it are left to be read as the
// next command (which is malformed).
std::optional<std::uint32_t> ReadDigits(std::string_view text, std::size_t& position) {
  if (position >= text.size() || !IsDigit(static_cast<std::uint8_t>(text[position]))) return std::nullopt;
  std::uint32_t value = 0;
  while (position < text.size() && IsDigit(static_cast<std::uint8_t>(text[position]))) {
    value = value * 10 + static_cast<std::uint32_t>(text[position++] - '0');
    if (value > kPlainNumberLimit) return std::nullopt;
  }
  return value;
}

}  // namespace

void MacroInterpreter::Reader::SkipBlanks() {
  while (!AtEnd() && IsBlank(Peek())) ++position;
}

void MacroInterpreter::RunNested(std::string_view macro, int depth) {
  Reader reader{macro, 0};
  for (;;) {
    reader.SkipBlanks();
    if (reader.AtEnd()) return;
    const std::uint8_t byte = UpperCase(reader.Take());
    if (byte == ',' || byte == ';') continue;  // separators keep the flags
    if (byte == 'B') {
      blankMove_ = true;
      continue;
    }
    if (byte == 'N') {
      keepCursor_ = true;
      continue;
    }
    Execute(byte, reader, depth);
    blankMove_ = false;
    keepCursor_ = false;
  }
}

void MacroInterpreter::Execute(std::uint8_t command, Reader& reader, int depth) {
  DrawSettings& settings = display_.drawSettings_;
  if (const Direction* direction = FindDirection(command)) {
    const std::int32_t count = ReadCount(reader).value_or(1);
    Move(direction->dx * count, direction->dy * count);
    return;
  }
  switch (command) {
    case 'C': {
      const auto colour = ReadPlainNumber(reader);
      if (!colour) Malformed();
      settings.drawColour = static_cast<std::uint8_t>(*colour & 15);
      return;
    }
    case 'S': {
      const auto scale = ReadPlainNumber(reader);
      if (!scale || *scale == 0 || *scale > kMaxScale) Malformed();
      settings.scale = *scale;
      return;
    }
    case 'A': {
      const auto quarters = ReadPlainNumber(reader);
      if (!quarters || *quarters > kMaxQuarterTurns) Malformed();
      SetAngle(static_cast<std::int16_t>(90 * *quarters));
      return;
    }
    case 'T': {
      reader.SkipBlanks();
      if (reader.AtEnd() || UpperCase(reader.Take()) != 'A') Malformed();
      const auto degrees = ReadCount(reader);
      if (!degrees || *degrees > kFullTurnDegrees || *degrees < -kFullTurnDegrees) Malformed();
      SetAngle(*degrees == kFullTurnDegrees || *degrees == -kFullTurnDegrees ? std::int16_t{0} : *degrees);
      return;
    }
    case 'M': {
      reader.SkipBlanks();
      const bool relative = !reader.AtEnd() && (reader.Peek() == '+' || reader.Peek() == '-');
      const auto x = ReadCount(reader);
      if (!x) Malformed();
      reader.SkipBlanks();
      if (reader.AtEnd() || reader.Peek() != ',') Malformed();
      reader.Take();
      reader.SkipBlanks();
      if (reader.AtEnd()) Malformed();
      const auto y = ReadCount(reader);
      if (!y) Malformed();
      if (relative) {
        Move(*x, *y);
      } else {
        MoveTo(*x, *y);  // absolute: neither rotated nor scaled
      }
      return;
    }
    case 'P': {
      const auto paint = ReadPlainNumber(reader);
      if (!paint) Malformed();
      reader.SkipBlanks();
      if (reader.AtEnd() || reader.Peek() != ',') Malformed();
      reader.Take();
      const auto boundary = ReadPlainNumber(reader);
      if (!boundary) Malformed();
      display_.FillArea(static_cast<std::uint8_t>(*paint & 15), static_cast<std::uint8_t>(*boundary & 15));
      return;
    }
    case 'X': {
      // The reference follows the "X" at once: type byte 3 and the location.
      const std::string* sub = variables_ ? variables_->FindString(reader.text, reader.position) : nullptr;
      if (!sub) Malformed();
      reader.position += kReferenceSize;
      if (depth + 1 > kMaxNesting) RaiseRunTimeError(kOutOfMemory);
      // Runs in place: the sub-macro shares the settings and the pending B and N
      // flags, which the caller clears afterwards as after any command.
      RunNested(*sub, depth + 1);
      return;
    }
    default:
      Malformed();
  }
}

std::optional<std::uint16_t> MacroInterpreter::ReadPlainNumber(Reader& reader) const {
  reader.SkipBlanks();
  if (!reader.AtEnd() && reader.Peek() == '=') {
    reader.Take();
    const long double value = RoundHalfEven(ReadNumberReference(reader));
    if (!(value >= 0 && value <= kPlainNumberLimit)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
  }
  const auto digits = ReadDigits(reader.text, reader.position);
  if (!digits) return std::nullopt;
  return static_cast<std::uint16_t>(*digits);
}

std::optional<std::int16_t> MacroInterpreter::ReadCount(Reader& reader) const {
  reader.SkipBlanks();
  bool negative = false;
  if (!reader.AtEnd() && (reader.Peek() == '+' || reader.Peek() == '-')) negative = reader.Take() == '-';
  // No blank between the sign and the digits (or the "=" of a reference).
  if (!reader.AtEnd() && reader.Peek() == '=') {
    reader.Take();
    long double value = RoundHalfEven(ReadNumberReference(reader));
    if (negative) value = -value;
    if (!(value >= -kCountLimit && value <= kCountLimit)) return std::nullopt;
    return static_cast<std::int16_t>(value);
  }
  const auto digits = ReadDigits(reader.text, reader.position);
  // Above 32767 the count is absent, with a sign as without one.
  if (!digits || *digits > static_cast<std::uint32_t>(kCountLimit)) return std::nullopt;
  const auto value = static_cast<std::int16_t>(*digits);
  return negative ? static_cast<std::int16_t>(-value) : value;
}

// A number written as "=" and a reference to a numeric variable. The value is
// used as if its digits had been written: a non-whole value is first rounded to
// the nearest whole number, halves to even (by the callers), and the ranges of
// the number's place apply to the result.
long double MacroInterpreter::ReadNumberReference(Reader& reader) const {
  const auto value = variables_ ? variables_->FindNumber(reader.text, reader.position) : std::nullopt;
  if (!value) Malformed();
  reader.position += kReferenceSize;
  return *value;
}

void MacroInterpreter::SetAngle(std::int16_t degrees) {
  DrawSettings& settings = display_.drawSettings_;
  settings.angleDegrees = degrees;
  settings.angleRadians = std::numbers::pi_v<float> * static_cast<float>(degrees) / 180.0f;
}

void MacroInterpreter::Move(std::int32_t dx, std::int32_t dy) {
  const DrawSettings& settings = display_.drawSettings_;
  if (settings.angleDegrees != 0) {
    // Rotated in single precision, corrected for the tall pixels, then rounded.
    const float cosine = std::cos(settings.angleRadians);
    const float sine = std::sin(settings.angleRadians);
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    const float rotatedX = fx * cosine + fy * sine * kAspectInverse;
    const float rotatedY = fy * cosine - fx * sine * kAspectRatio;
    dx = static_cast<std::int32_t>(RoundHalfEven(rotatedX));
    dy = static_cast<std::int32_t>(RoundHalfEven(rotatedY));
  }
  // The product is exact, the quotient truncates toward zero, the sum is 16-bit.
  const GraphicsCursor cursor = display_.graphicsCursor_;
  const auto x2 = static_cast<std::int16_t>(cursor.x + dx * settings.scale / kScaleDivisor);
  const auto y2 = static_cast<std::int16_t>(cursor.y + dy * settings.scale / kScaleDivisor);
  MoveTo(x2, y2);
}

void MacroInterpreter::MoveTo(std::int16_t x, std::int16_t y) {
  const GraphicsCursor cursor = display_.graphicsCursor_;
  if (!blankMove_) display_.DrawLineAnywhere(cursor.x, cursor.y, x, y, display_.drawSettings_.drawColour);
  if (!keepCursor_) display_.graphicsCursor_ = GraphicsCursor{x, y};
}

}  // namespace hm
