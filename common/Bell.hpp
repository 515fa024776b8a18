// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The bell: byte 7 of the text output rings it, on the tone output, without waiting. The display knows only this
// interface; the tone output implements it.

namespace hm {

class Bell {
 public:
  virtual ~Bell() = default;
  virtual void RingBell() = 0;
};

}  // namespace hm
