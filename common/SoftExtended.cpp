// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/SoftExtended.hpp"

#include <ios>
#include <ostream>

namespace hm {

// Prints the rounded double, then the exact fields, which tell apart values that round to the same
// double.
std::ostream& operator<<(std::ostream& out, const SoftExtended& x) {
  const std::ios_base::fmtflags flags = out.flags();
  out << static_cast<double>(x) << " (" << (x.Negative() ? '-' : '+') << std::hex << " exponent 0x" << x.BiasedExponent()
      << " mantissa 0x" << x.Mantissa() << ')';
  // std::hex would otherwise stay set on the caller's stream.
  out.flags(flags);
  return out;
}

}  // namespace hm
