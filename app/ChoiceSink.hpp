// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where an application reports a choice the user changed while it runs (the
// listening screen's keys: the next tuning, A4 up or down, chromatic or
// nearest string, needle or strobe), so that the next start has it. The
// program's front end gives the application one (the settings file's
// writer); an application started without one keeps its changes to itself.
//
// Keys and values are the settings file's own ("tuning" "drop-d", "a4"
// "441.5", "mode" "chromatic"): the sink checks them against the choices'
// table like any other outside text, so an application cannot write a value
// that a later start would refuse.

#include <string_view>

namespace hm {

// The keys a running application may change, as the settings file names them.
namespace choice_key {
inline constexpr std::string_view kTuning = "tuning";    // a preset's name or the notes
inline constexpr std::string_view kA4 = "a4";            // Hz, decimal ("441.5"); implies pitch = equal
inline constexpr std::string_view kPitch = "pitch";      // original | equal
inline constexpr std::string_view kHold = "hold";        // true | false
inline constexpr std::string_view kMode = "mode";        // strings | chromatic (the listener's)
inline constexpr std::string_view kDisplay = "display";  // needle | strobe | both (the listener's)
}  // namespace choice_key

class ChoiceSink {
 public:
  virtual ~ChoiceSink() = default;
  // key changed to value. Never throws and never stops the application: a
  // value the table refuses, or a file that cannot be written, is reported by
  // the sink (one line on standard error) and the run goes on.
  virtual void Changed(std::string_view key, std::string_view value) = 0;
};

}  // namespace hm
