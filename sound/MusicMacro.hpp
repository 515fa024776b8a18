// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The music macro interpreter: notes, rests and settings into NoteEntry values
// on the tone output. One pass over the string, no allocation; all pitch and
// length arithmetic is unsigned 16-bit with truncating division and shifts.

#include <array>
#include <cstdint>
#include <string_view>

#include "common/MacroVariables.hpp"
#include "sound/PitchTable.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {

// 240 s (four quarter notes at one a minute) in ticks, truncated: 240 x 1,193,180 / 2048.
inline constexpr std::uint32_t kTempoTicks = 139825;
// Levels of "X" sub-strings that may be playing at once; one more raises error 5.
inline constexpr std::uint16_t kMaxMacroNesting = 32;

// The settings that last from one PlayMacro call to the next.
struct MusicSettings {
  bool background = false;               // "MB" on, "MF" off
  std::uint16_t octave = 4;              // 0-6
  std::uint16_t defaultLength = 4;       // 1-64: 1/n of a whole note
  std::uint16_t wholeNoteTicks = 1165;   // 548-4369: 139825 div tempo (tempo 120)
  std::uint16_t articulationShift = 3;   // 3 normal, 1 staccato, 16 legato
  std::uint16_t nestingDepth = 0;        // "X" sub-strings being played
  friend bool operator==(const MusicSettings&, const MusicSettings&) = default;
};

class MusicMacro {
 public:
  explicit MusicMacro(ToneOutput& toneOutput);
  // Plays text (a byte string; blanks are space, tab and line feed, letters in
  // either case). Queues one entry per note or rest; at the end, unless in
  // background mode, waits through WaitForeground. Raises error 5 for a
  // malformed string; entries queued before the fault stay queued. variables
  // resolves the "X" and "=" reference forms (none: those forms raise error 5).
  // Throws ProgramClosed from the waits.
  void PlayMacro(std::string_view text, const MacroVariables* variables = nullptr);
  // Stops the tone output if it is active, then every setting to its default.
  void ResetMusicSettings();
  // The table notes take their divisors from from now on (the system's own
  // until set); kept by ResetMusicSettings.
  void SetPitchTable(const PitchTable& table) { pitchTable_ = table; }

  const MusicSettings& Settings() const { return settings_; }

 private:
  ToneOutput& toneOutput_;
  MusicSettings settings_;
  PitchTable pitchTable_ = PitchTable::Original();
};

}  // namespace hm
