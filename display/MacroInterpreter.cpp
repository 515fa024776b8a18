// SPDX-License-Identifier: GPL-2.0-or-later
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
//                             to a whole number, halves to even (MacroReader), and
//                             then must lie in the range of that place like written
//                             digits (0-65535 for a plain number, -32767 to 32767
//                             for a count), else it counts as absent.
// A reference that is cut short, of the wrong type or unknown is malformed (error 5).

#include "display/MacroInterpreter.hpp"

#include <cmath>
#include <numbers>

#include "common/Rounding.hpp"
#include "common/RunTimeError.hpp"

namespace hm {

namespace {

constexpr int kPlainNumberLimit = 65535;  // a plain number is 16 unsigned bits
constexpr int kCountLimit = 32767;        // a larger count, with a sign or not, is absent
constexpr int kScaleDivisor = 4;               // n units cover n x scale / 4 pixels
constexpr int kMaxScale = 255;
constexpr int kMaxQuarterTurns = 3;            // "A" 0-3
constexpr int kFullTurnDegrees = 360;          // "TA" -360 to 360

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

}  // namespace

void MacroInterpreter::RunNested(std::string_view macro, int depth) {
  MacroReader reader(macro);
  while (const auto byte = reader.NextCommand()) {
    if (*byte == ',' || *byte == ';') continue;  // separators keep the flags
    if (*byte == 'B') {
      blankMove_ = true;
      continue;
    }
    if (*byte == 'N') {
      keepCursor_ = true;
      continue;
    }
    Execute(*byte, reader, depth);
    blankMove_ = false;
    keepCursor_ = false;
  }
}

void MacroInterpreter::Execute(std::uint8_t command, MacroReader& reader, int depth) {
  if (const Direction* direction = FindDirection(command)) {
    const std::int32_t count = ReadCount(reader).value_or(1);
    Move(direction->dx * count, direction->dy * count);
    return;
  }
  switch (command) {
    case 'C': {
      const auto colour = ReadPlainNumber(reader);
      if (!colour) Malformed();
      settings_.drawColour = ColourNumber(*colour);
      return;
    }
    case 'S': {
      const auto scale = ReadPlainNumber(reader);
      if (!scale || *scale == 0 || *scale > kMaxScale) Malformed();
      settings_.scale = *scale;
      return;
    }
    case 'A': {
      const auto quarters = ReadPlainNumber(reader);
      if (!quarters || *quarters > kMaxQuarterTurns) Malformed();
      SetAngle(static_cast<std::int16_t>(90 * *quarters));
      return;
    }
    case 'T': {
      if (reader.NextCommand() != 'A') Malformed();  // after any blanks, either case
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
      ReadComma(reader);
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
      ReadComma(reader);
      const auto boundary = ReadPlainNumber(reader);
      if (!boundary) Malformed();
      const AreaFill::Outcome outcome = canvas_.Fill(cursor_.x, cursor_.y, ColourNumber(*paint), ColourNumber(*boundary));
      if (outcome.outOfRoom) RaiseRunTimeError(kOutOfMemory);  // what was painted stays
      return;
    }
    case 'X': {
      // The reference follows the "X" at once: type byte 3 and the location.
      const std::string* sub = reader.ReadStringReference(variables_);
      if (!sub) Malformed();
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

std::optional<std::uint16_t> MacroInterpreter::ReadPlainNumber(MacroReader& reader) const {
  reader.SkipBlanks();
  const MacroNumber number = reader.ReadNumber(variables_);
  switch (number.kind) {
    case MacroNumber::Kind::kWritten:
      return number.written;
    case MacroNumber::Kind::kReferenced:
      // A referenced value must lie in the range that digits can have.
      if (!(number.referenced >= 0 && number.referenced <= kPlainNumberLimit)) return std::nullopt;
      return static_cast<std::uint16_t>(static_cast<double>(number.referenced));  // whole, exact in double
    case MacroNumber::Kind::kBadReference:
      Malformed();
    case MacroNumber::Kind::kAbsent:
      break;
  }
  return std::nullopt;
}

std::optional<std::int16_t> MacroInterpreter::ReadCount(MacroReader& reader) const {
  reader.SkipBlanks();
  bool negative = false;
  if (!reader.AtEnd() && (reader.Peek() == '+' || reader.Peek() == '-')) negative = reader.Take() == '-';
  // No blank between the sign and the digits (or the "=" of a reference).
  const MacroNumber number = reader.ReadNumber(variables_);
  switch (number.kind) {
    case MacroNumber::Kind::kWritten: {
      // Above 32767 the count is absent, with a sign as without one.
      if (number.written > kCountLimit) return std::nullopt;
      const auto value = static_cast<std::int16_t>(number.written);
      return negative ? static_cast<std::int16_t>(-value) : value;
    }
    case MacroNumber::Kind::kReferenced: {
      const Extended value = negative ? -number.referenced : number.referenced;
      if (!(value >= -kCountLimit && value <= kCountLimit)) return std::nullopt;
      return static_cast<std::int16_t>(static_cast<double>(value));  // whole, exact in double
    }
    case MacroNumber::Kind::kBadReference:
      Malformed();
    case MacroNumber::Kind::kAbsent:
      break;
  }
  return std::nullopt;
}

void MacroInterpreter::ReadComma(MacroReader& reader) {
  reader.SkipBlanks();
  if (!reader.TakeIf(',')) Malformed();
}

void MacroInterpreter::SetAngle(std::int16_t degrees) {
  settings_.angleDegrees = degrees;
  settings_.angleRadians = std::numbers::pi_v<float> * static_cast<float>(degrees) / 180.0f;
}

void MacroInterpreter::Move(std::int32_t dx, std::int32_t dy) {
  if (settings_.angleDegrees != 0) {
    // Rotated in single precision, corrected for the tall pixels, then rounded.
    const float cosine = std::cos(settings_.angleRadians);
    const float sine = std::sin(settings_.angleRadians);
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    const float rotatedX = fx * cosine + fy * sine * kAspectInverse;
    const float rotatedY = fy * cosine - fx * sine * kAspectRatio;
    dx = static_cast<std::int32_t>(RoundHalfEven(rotatedX));
    dy = static_cast<std::int32_t>(RoundHalfEven(rotatedY));
  }
  // The product is exact, the quotient truncates toward zero, the sum is 16-bit.
  const auto x2 = static_cast<std::int16_t>(cursor_.x + dx * settings_.scale / kScaleDivisor);
  const auto y2 = static_cast<std::int16_t>(cursor_.y + dy * settings_.scale / kScaleDivisor);
  MoveTo(x2, y2);
}

void MacroInterpreter::MoveTo(std::int16_t x, std::int16_t y) {
  if (!blankMove_) canvas_.DrawLine(cursor_.x, cursor_.y, x, y, settings_.drawColour);
  if (!keepCursor_) cursor_ = GraphicsCursor{x, y};
}

}  // namespace hm
