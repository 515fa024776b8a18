// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenHistory.hpp"

namespace hm {

void ListenHistory::Add(std::optional<double> cents) {
  readings_[next_] = cents;
  // After slot 399 this wraps to 0, so a full buffer overwrites its oldest reading.
  next_ = (next_ + 1) % kSteps;
  if (count_ < kSteps) ++count_;
}

}  // namespace hm
