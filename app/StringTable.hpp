#pragma once
// The tuning screen's six strings: where each lies on the neck, its menu label,
// the macros that light and rest it, and the note it sounds.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hm {

struct StringEntry {
  int key;                      // the key that selects it, 1-6
  std::string_view menuLabel;   // written at column 27 of menuRow
  std::int16_t menuRow;
  double lineX;                 // x of its line on the neck; the line starts at (lineX, 77)
  int h;                        // height of the line's top end above y = 77
  std::string_view noteMacro;
  double pitchHz;               // 1,193,180 / the note's tone divisor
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
    {1, "1. 1st String (high E)", 5, 110, 59, "o3l1e....", 660.310},
    {2, "2. 2nd String (B)", 7, 100, 49, "o2l1b....", 495.095},
    {3, "3. 3rd String (G)", 9, 90, 39, "o2l1g....", 396.011},
    {4, "4. 4th String (D)", 11, 79, 27, "o2l1d....", 297.033},
    {5, "5. 5th String (A)", 13, 68, 16, "o1l1a....", 220.022},
    {6, "6. 6th String (low E)", 15, 58, 7, "o1l1e....", 165.009},
}};

}  // namespace hm
