// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The display's 8-bit character set (code page 437) against Unicode, for text that
// arrives from the outside world as UTF-8: typed characters and the contact file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hm {

// The character each byte value shows (byte 0 shows a blank, given as U+0020).
char32_t CodePage437ToUnicode(std::uint8_t byte);

// The byte whose glyph shows this character; none for control characters and for
// characters the set does not have.
std::optional<std::uint8_t> UnicodeToCodePage437(char32_t character);

// Decodes UTF-8 into code points; none for malformed input (overlong forms,
// surrogates, truncated sequences, values above U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view text);
// Appends code point c (below U+10000: code page 437's all are) as UTF-8.
void AppendUtf8(std::string& text, char32_t c);

}  // namespace hm
