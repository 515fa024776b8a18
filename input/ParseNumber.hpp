#pragma once
// The system's one number syntax. (Public API fixed; implementation free.)

#include <cstddef>
#include <string_view>

namespace hm {

// The value of the number at the start of text, or 0; never fails.
long double ParseNumber(std::string_view text);
// As ParseNumber, also telling how many bytes the number took (blanks before it included).
long double ParseNumberPrefix(std::string_view text, std::size_t& consumed);

}  // namespace hm
