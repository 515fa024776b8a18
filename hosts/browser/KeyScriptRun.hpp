// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page's test hook: an application run on a headless key script in virtual
// time inside the page, on the scripted virtual-time host the headless host
// is built on too (hosts/ScriptedHost.hpp). It gives the samples the headless
// host writes to its WAV file for the same script, so a test can hold the
// page's sound against the desktop's, sample for sample.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lifecycle/Program.hpp"
#include "sound/SoundEngine.hpp"

namespace hm {

struct KeyScriptResult {
  bool scriptValid = false;
  std::string error;                  // why the script cannot run
  int exitStatus = 0;
  std::vector<std::int16_t> samples;  // the whole run, as the WAV file has it
};

// Runs application on the key script (see hosts/KeyScript.hpp); snap tokens are
// accepted and write nothing.
KeyScriptResult RunKeyScript(std::string_view script, const Application& application, const SoundSettings& sound);

}  // namespace hm
