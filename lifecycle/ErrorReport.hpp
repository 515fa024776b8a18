// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The run-time error report: the single line "Error", the error number,
// " at pgm-ctr:", the program counter, each number written as a number text.
// For error 5 at program counter 668 it reads "Error 5  at pgm-ctr: 668 ".

#include <cstdint>
#include <string>

namespace hm {

// One sign position (a blank for 0 or more, "-" below 0), the decimal digits
// without leading zeros ("0" for zero), then one blank: 5 gives " 5 ", -3 "-3 ".
std::string NumberText(std::int64_t value);

// The whole report, byte for byte as it is written; no line end.
std::string ErrorReportText(std::uint16_t errorNumber, std::uint32_t programCounter);

}  // namespace hm
