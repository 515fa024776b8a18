// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/TunerApplication.hpp"

#include <utility>

namespace hm {

// Returns a callable that owns copies of its arguments. Each run installs the pitch table before
// the new Tuner can play a note, then hands control to Run.
Application TunerApplication(ContactLines contactLines, TunerSettings settings, PitchTable pitchTable) {
  return [contactLines = std::move(contactLines), settings = std::move(settings), pitchTable](ProgramServices& s) {
    s.music.SetPitchTable(pitchTable);
    Tuner tuner(TunerServices{s.display, s.music, s.toneOutput, s.keys, s.lineInput, s.lifecycle, contactLines, settings});
    tuner.Run();
  };
}

}  // namespace hm
