// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Console on the process's standard output and standard error.

#include "hosts/Host.hpp"

namespace hm {

class TerminalConsole final : public Console {
 public:
  TerminalConsole();
  void Write(std::string_view bytes) override;
  void WriteErrorLine(std::string_view line) override;
  bool ErrorsShowWithText() const override { return errorsShowWithText_; }
  void Finish() override;

 private:
  bool errorsShowWithText_ = false;
  bool lineOpen_ = false;  // the last byte written was not a line end
};

}  // namespace hm
