// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A screen that offers mode 9 and shows nothing: for running the display
// services where no one looks (benchmarks, fuzzing).

#include "platform/Screen.hpp"

namespace hm {

class NullScreen final : public Screen {
 public:
  bool EnterMode9() override { return true; }
  void Show(const Picture&, const Palette&) override {}
  void ReturnToTextMode() override {}
};

}  // namespace hm
