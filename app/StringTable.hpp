// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tuning screen's six strings: where each lies on the neck and where its
// label goes. The labels and the notes come from the tuning (app/Tuning.hpp).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hm {

struct StringEntry {
  int key;                      // the key that selects it, 1-6
  std::int16_t menuRow;         // its label (standard tuning's below) is written at column 27 of it
  double lineX;                 // x of its line on the neck; the line starts at (lineX, 77)
  int h;                        // height of the line's top end above y = 77
};

// The y of every string's start point (the neck's nut).
inline constexpr double kStringStartY = 77;
// Every line runs from its top end down to the bottom of the neck, y = 320.
inline constexpr int kStringLength = 243;

// The macro that draws entry's line in colour from its start point: up to the
// top end, back, and down the neck ("c13u59d59d243;" for the high E lit).
inline std::string StringLineMacro(const StringEntry& entry, int colour) {
  const std::string up = std::to_string(entry.h);
  std::string macro = "c";
  macro += std::to_string(colour);
  macro += 'u';
  macro += up;
  macro += 'd';
  macro += up;
  macro += 'd';
  macro += std::to_string(kStringLength);
  macro += ';';
  return macro;
}

inline constexpr std::array<StringEntry, 6> kStringTable = {{
    {1, 5, 110, 59},   // 1. 1st String (high E), "o3l1e....",
    {2, 7, 100, 49},   // 2. 2nd String (B), "o2l1b....",
    {3, 9, 90, 39},    // 3. 3rd String (G), "o2l1g....",
    {4, 11, 79, 27},   // 4. 4th String (D), "o2l1d....",
    {5, 13, 68, 16},   // 5. 5th String (A), "o1l1a....",
    {6, 15, 58, 7},    // 6. 6th String (low E), "o1l1e....",
}};

}  // namespace hm
