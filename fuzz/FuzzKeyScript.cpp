// SPDX-License-Identifier: GPL-2.0-or-later
// The key script parser takes any bytes: it gives tokens or a KeyScriptError,
// and every token it gives is one the script runner can use.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/KeyScript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  try {
    for (const hm::ScriptToken& token : hm::ParseKeyScript(script)) {
      switch (token.kind) {
        case hm::ScriptToken::Kind::Wait:
          if (token.milliseconds > hm::kLongestScriptWaitMs) std::abort();
          break;
        case hm::ScriptToken::Kind::Snap:
          if (token.name.empty() || token.name.front() == '.' || token.name.find('/') != std::string::npos)
            std::abort();
          break;
        case hm::ScriptToken::Kind::Key:
          if (token.key.code != 0 && token.key.key != hm::KeyId::Character) std::abort();
          break;
      }
    }
  } catch (const hm::KeyScriptError&) {
  }
  return 0;
}
