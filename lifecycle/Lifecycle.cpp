// SPDX-License-Identifier: GPL-2.0-or-later
#include "lifecycle/Lifecycle.hpp"

#include <cmath>
#include <limits>

#include "common/RunTimeError.hpp"

namespace hm {
namespace {

// The smallest magnitude that rounds to infinity in single precision (round to
// nearest, ties to even): the largest finite single, 2^128 - 2^104, plus half its
// last place, 2^103. It is exact in extended precision.
constexpr Extended kSingleOverflowBound = 0x1p128L - 0x1p103L;

std::uint16_t FaultNumber(NumericFault fault, FaultingOperation operation) {
  switch (fault) {
    case NumericFault::DivisionByZero: return kDivisionByZero;
    case NumericFault::Overflow: return kOverflow;
    case NumericFault::InvalidOperation:
      if (operation == FaultingOperation::StoreToInteger) return kOverflow;
      if (operation == FaultingOperation::Division) return kDivisionByZero;
      return kIllegalFunctionCall;
  }
  return kIllegalFunctionCall;
}

}  // namespace

void Lifecycle::RecordNumericFault(NumericFault fault, FaultingOperation operation) {
  // Only the first fault is held until it is reported; later ones are dropped.
  // (The arithmetic is checked explicitly, so there is no numeric unit to reset.)
  if (pendingFault_ == 0) pendingFault_ = FaultNumber(fault, operation);
}

void Lifecycle::CheckNumericFault() {
  if (const std::uint16_t number = TakePendingFault(); number != 0) RaiseRunTimeError(number);
}

float Lifecycle::StoreSingle(Extended value) {
  // The conversion's rounding is spelled out at the top of the range, where a
  // plain cast would leave the single range.
  const Extended magnitude = std::fabs(value);
  if (magnitude >= kSingleOverflowBound) {
    RecordNumericFault(NumericFault::Overflow);
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::signbit(value) ? -1 : 1));
  }
  if (magnitude > std::numeric_limits<float>::max())
    return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(std::signbit(value) ? -1 : 1));
  return static_cast<float>(value);
}

std::uint16_t Lifecycle::TakePendingFault() {
  const std::uint16_t number = pendingFault_;
  pendingFault_ = 0;
  return number;
}

void Lifecycle::EndProgram() { throw ProgramEnd{}; }

}  // namespace hm
