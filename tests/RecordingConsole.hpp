#pragma once
// A console for tests: keeps what the program writes to the terminal and to
// standard error instead of writing it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Host.hpp"

namespace hm::test {

class RecordingConsole final : public Console {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  void WriteErrorLine(std::string_view line) override { errors.emplace_back(line); }
  bool ErrorsShowWithText() const override { return false; }
  void Finish() override {}

  std::string text;
  std::vector<std::string> errors;
};

}  // namespace hm::test
