// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "common/CodePage437.hpp"

namespace hm {
namespace {

// Checks the conversions between code page 437 bytes and Unicode, and the strict decoding of
// UTF-8. The round trip over 1 to 255 also proves that no two of these bytes share a character,
// since one of them would then come back as the other. The tables after it pin single values and
// the refusals.
TEST(CodePage437, EveryByteButZeroRoundTrips) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(UnicodeToCodePage437(CodePage437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
  }
}

TEST(CodePage437, Characters) {
  struct Case {
    char32_t character;
    std::optional<std::uint8_t> byte;
  };
  // Byte 0x7F stands for U+2302, so the control character U+007F has no byte, and neither have tab
  // and newline.
  const Case cases[] = {
      {U'A', 0x41},    {U'~', 0x7E},     {U'\u00E9', 0x82}, {U'\u00A3', 0x9C}, {U'\u00A5', 0x9D},
      {U'\u2591', 0xB0}, {U'\u03B1', 0xE0}, {U'\u00A0', 0xFF}, {U'\u263A', 0x01}, {U'\u2302', 0x7F},
      {U'\t', std::nullopt}, {U'\n', std::nullopt}, {0x7F, std::nullopt}, {0x85, std::nullopt},
      {U'\u20AC', std::nullopt},  // no euro sign in the set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned long>(c.character));
    EXPECT_EQ(UnicodeToCodePage437(c.character), c.byte);
  }
}

// Decoding is all or nothing: one bad sequence refuses the whole text, so "a" before a broken
// character is not returned.
TEST(CodePage437, DecodeUtf8) {
  struct Case {
    std::string text;
    std::optional<std::u32string> decoded;
  };
  const Case cases[] = {
      {"", U""},
      {"ab", U"ab"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x99\xAA", U"\u266A"},
      {"\xF0\x9F\x8E\xB8", U"\U0001F3B8"},
      {"\xC3", std::nullopt},              // truncated
      {"\xE2\x99", std::nullopt},          // truncated
      {"\xC0\xAF", std::nullopt},          // overlong
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"\x80", std::nullopt},              // a lone continuation byte
      {"a\xC3(", std::nullopt},            // a lead byte without its continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeUtf8(c.text), c.decoded);
  }
}

}  // namespace
}  // namespace hm
