// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/WindowOptions.hpp"

namespace hm {

Scaling HostScaling(WindowScaling scaling) {
  switch (scaling) {
    case WindowScaling::Integer: return Scaling::Integer;
    case WindowScaling::Fit: return Scaling::Fit;
    // Sharp shares the return after the switch, which also gives a result for a value that is none
    // of the enumerators.
    case WindowScaling::Sharp: break;
  }
  return Scaling::Sharp;
}

WindowSize HostWindowSize(WindowSizeChoice size) { return WindowSize{size.width, size.height}; }

}  // namespace hm
