// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The frame around the application: the call site in progress, the numeric-fault
// check after statements and the orderly end.

#include <cstdint>

#include "common/Extended.hpp"

namespace hm {

enum class NumericFault { InvalidOperation, DivisionByZero, Overflow };
enum class FaultingOperation { Other, StoreToInteger, Division };

// Thrown by EndProgram; unwinds to the top, which ends the program in order.
struct ProgramEnd {};

class Lifecycle {
 public:
  // The application's call site now running: reported by a run-time error.
  void At(std::uint32_t programCounter) { programCounter_ = programCounter; }
  std::uint32_t ProgramCounter() const { return programCounter_; }

  void RecordNumericFault(NumericFault fault, FaultingOperation operation = FaultingOperation::Other);
  // Raises the pending numeric fault's run-time error, if any.
  void CheckNumericFault();
  // Stores an extended value into a single-precision variable; a magnitude with no
  // finite nearest single value records an overflow fault.
  float StoreSingle(Extended value);
  // Takes (and clears) the pending fault's error number, 0 when none.
  std::uint16_t TakePendingFault();

  [[noreturn]] void EndProgram();

 private:
  std::uint32_t programCounter_ = 0;
  std::uint16_t pendingFault_ = 0;
};

}  // namespace hm
