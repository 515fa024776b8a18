#pragma once
// Line input with its small editor. (Public API fixed; implementation free.)

#include <string_view>
#include <vector>

#include "display/Display.hpp"
#include "input/KeyInput.hpp"

namespace hm {

struct InputOptions {
  std::string_view prompt;
  bool questionMark = true;
  bool endLine = true;
  int itemCount = 1;  // 1-64
};

class LineInput {
 public:
  LineInput(Display& display, KeyInput& keys);
  // Writes the prompt (and "? "), edits one line, returns one number per item.
  std::vector<long double> InputNumbers(const InputOptions& options);
};

}  // namespace hm
