// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzzes the graphics macro interpreter: any byte string either draws or raises
// run-time error 5 (malformed) or 7 (out of room); it never crashes or hangs.
//
// Input layout: byte 0 chooses the set-up (bit 7: hand over variables; bits 0-3:
// the referenced number; bit 6: clear the picture first). Every input starts on
// a fresh display. The rest is
// "sub-macro 0xFF macro" (without 0xFF all of it is the macro). In both parts the
// byte 0x01 stands for "X" and a reference to the sub-macro (which may thus call
// itself) and 0x02 for "=" and a reference to the number, so that the reference
// paths are reached without guessing their five bytes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "common/MacroVariables.hpp"
#include "display/Display.hpp"
#include "platform/NullScreen.hpp"
#include "common/RunTimeError.hpp"

namespace {

constexpr long double kNumbers[16] = {
    0, 1, -1, 2.5L, 3.5L, 15, 255, 256, 360, -361, 32767, 32768, 65535, 65536, 1e30L,
    std::numeric_limits<long double>::quiet_NaN(),
};

using hm::NullScreen;

std::string Expand(std::string_view raw, const std::string& stringReference, const std::string& numberReference) {
  std::string out;
  for (char byte : raw) {
    if (byte == '\x01') {
      out += 'X';
      out += stringReference;
    } else if (byte == '\x02') {
      out += '=';
      out += numberReference;
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A fresh display for every input, so that every crash reproduces from its
  // input alone (settings such as the scale and the angle come from the macro).
  NullScreen screen;
  const auto display = std::make_unique<hm::Display>(screen);
  display->SetScreenMode(9);
  const std::uint8_t setup = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = rest.find('\xFF');
  const std::string_view subRaw = cut == std::string_view::npos ? std::string_view{} : rest.substr(0, cut);
  const std::string_view macroRaw = cut == std::string_view::npos ? rest : rest.substr(cut + 1);

  // The first string and the first number get handle 0: their references are known before adding.
  hm::MacroVariables variables;
  const std::string stringReference = std::string("\x03\x00\x00\x00\x00", hm::kReferenceSize);
  const std::string numberReference = std::string("\x04\x00\x00\x00\x00", hm::kReferenceSize);
  variables.AddString(Expand(subRaw, stringReference, numberReference));
  variables.AddNumber(kNumbers[setup & 15]);
  const std::string macro = Expand(macroRaw, stringReference, numberReference);

  if (setup & 0x40) display->ClearScreen();
  try {
    display->DrawMacro(macro, (setup & 0x80) ? &variables : nullptr);
  } catch (const hm::RunTimeError& error) {
    if (error.Number() != hm::kIllegalFunctionCall && error.Number() != hm::kOutOfMemory) std::abort();
  }
  display->Present();
  return 0;
}
