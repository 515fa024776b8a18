// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/ShownText.hpp"

namespace hm {
namespace {

// The length of the well-formed UTF-8 sequence at text[at] (overlong forms,
// surrogates and code points past U+10FFFF are not), or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 the surrogate U+D800;
    // narrowing the second byte rules out both.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before any later byte is read; a sequence cut off by the end of the text counts as
  // malformed.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

std::string Shown(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Tested only while input remains, so a text of exactly limit characters gets no ellipsis;
    // npos as the limit never shortens.
    if (characters == limit) return shown.append("\xE2\x80\xA6");  // …
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += text[at++];
    } else if (byte < 0x80) {  // a control byte, DEL included
      AppendEscaped(shown, byte);
      ++at;
    } else if (const std::size_t length = SequenceLength(text, at); length > 0) {
      // C1 controls (U+0080-U+009F) act on terminals as their 7-bit forms do.
      if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
        // Both bytes are escaped, yet they count as one character: C2 9B becomes \xc2\x9b.
        AppendEscaped(shown, byte);
        AppendEscaped(shown, static_cast<unsigned char>(text[at + 1]));
      } else {
        shown.append(text.substr(at, length));
      }
      at += length;
    } else {
      // Only this byte is consumed, so reading resumes at the next one: C3 41 gives \xc3 followed
      // by A.
      AppendEscaped(shown, byte);
      ++at;
    }
    // Counts input characters, not output bytes: sixty ESC bytes pass the limit of 60 and come out
    // as 240 characters.
    ++characters;
  }
  return shown;
}

}  // namespace

std::string ShownText(std::string_view text) { return Shown(text, kShownCharacters); }

std::string ShownName(std::string_view name) { return Shown(name, std::string_view::npos); }

std::string QuotedText(std::string_view text) {
  std::string quoted(1, '"');
  // The ellipsis of a shortened text lands inside the closing quote.
  quoted.append(ShownText(text));
  quoted.push_back('"');
  return quoted;
}

}  // namespace hm
