#pragma once
// The music macro interpreter: notes, rests and settings into NoteEntry values
// on the tone output. (Public API fixed; implementation free.)

#include <string_view>

#include "common/MacroVariables.hpp"
#include "sound/ToneOutput.hpp"

namespace hm {

class MusicMacro {
 public:
  explicit MusicMacro(ToneOutput& toneOutput);
  // Error 5 for a malformed string; entries queued before the fault stay queued.
  void PlayMacro(std::string_view text, const MacroVariables* variables = nullptr);
  void ResetMusicSettings();
};

}  // namespace hm
