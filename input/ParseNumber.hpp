// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system's one number syntax: menus, the line editor's items and every other
// number read from a text go through it.
//
//   number  = blanks ( radix | decimal )
//   blanks  = { space | tab | line feed }            (carriage return is not a blank)
//   radix   = "&" [ H | O | Q | B ] digit { digit }   (either case; bare "&" is octal)
//   decimal = [ "+" | "-" ] digits [ "." digits ] [ exponent ]   (at least one digit)
//   exponent = ( E | e | D | d ) [ "+" | "-" ] digit { digit }
//
// A malformed, empty, too long or out-of-range number is 0, never an error.

#include <cstddef>
#include <string_view>

#include "common/Extended.hpp"

namespace hm {

// The value of the number at the start of text (any bytes, any length), or 0.
// Results, in extended precision:
//  - radix forms: the digits (worth below the base, letters A-Z worth 10-35) as an
//    unsigned 16-bit value read in two's complement, -32768..32767; a value beyond
//    65535, or no digit, gives 0 ("&HFFFF" is -1, "&17" is 15).
//  - decimal forms: at most 18 mantissa digits (leading zeros count; 19 give 0); the
//    mantissa as an exact integer times (or divided by) 10 to the effective exponent
//    (exponent minus digits after the point). An exponent letter needs a digit after
//    it ("12E" is 0); exponent digits worth more than 324, or, with an exponent, an
//    effective exponent outside -306..306, give 0. Without an exponent letter no range
//    check is made: the 18-digit limit keeps the effective exponent within -18..0
//    (".000000000000000001" is 1e-18, one more zero gives 0). "-0" is negative zero.
// The rest of the text after the number is ignored. Never throws.
Extended ParseNumber(std::string_view text);

// As ParseNumber, also telling how many bytes the number took (blanks before it
// included), 0 <= consumed <= text.size(). The scan takes every byte the grammar
// accepts even when the result is 0: all the digits of a number that is too long or
// overflows, a sign or point without digits ("-." takes 2), and an exponent letter
// with its sign even without digits ("12E+" takes 4). When the first byte after the
// blanks can start no number (not "&", a sign, a point or a digit), only the blanks
// are taken.
Extended ParseNumberPrefix(std::string_view text, std::size_t& consumed);

}  // namespace hm
