// SPDX-License-Identifier: GPL-2.0-or-later
#include "lifecycle/ErrorReport.hpp"

namespace hm {

std::string NumberText(std::int64_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  // Digits of the magnitude, built without negating (the lowest value has no positive twin).
  std::string digits;
  do {
    const int digit = static_cast<int>(value % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    value /= 10;
  } while (value != 0);
  return text + digits + ' ';
}

std::string ErrorReportText(std::uint16_t errorNumber, std::uint32_t programCounter) {
  return "Error" + NumberText(errorNumber) + " at pgm-ctr:" + NumberText(programCounter);
}

}  // namespace hm
