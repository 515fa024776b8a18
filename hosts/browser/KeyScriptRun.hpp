// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page's test hook: an application run on a headless key script in virtual
// time inside the page, on the scripted virtual-time host the headless host
// is built on too (hosts/ScriptedHost.hpp). It gives the samples the headless
// host writes to its WAV file for the same script, and the pictures its snap
// tokens would write, so a test can hold the page's sound and pictures against
// the desktop's. A listening application hears sound handed in with the
// script, captured in virtual time as the headless host's --input-wav is.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lifecycle/Program.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

// The sound a listening application hears: mono samples at their rate.
struct KeyScriptInput {
  std::vector<float> samples;
  std::uint32_t sampleRate = 0;
};

// A snap token's picture and palette (16 entries, then the border).
struct KeyScriptSnap {
  std::string name;
  Picture picture;
  std::array<std::uint8_t, 17> palette{};
};

struct KeyScriptResult {
  bool scriptValid = false;
  std::string error;                  // why the script cannot run
  int exitStatus = 0;
  std::vector<std::int16_t> samples;  // the whole run, as the WAV file has it
  std::vector<KeyScriptSnap> snaps;   // in the order taken
};

// Runs application on the key script (see hosts/KeyScript.hpp), hearing input
// when given.
KeyScriptResult RunKeyScript(std::string_view script, const Application& application, const SoundSettings& sound,
                             const KeyScriptInput* input = nullptr);

}  // namespace hm
