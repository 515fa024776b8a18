#pragma once
// The page's settings, from its query string (?volume=40): the options of the
// native command line that make sense in a page, under the same names. A name
// the program does not know, or a value it cannot take, is left out with a
// warning (the page writes it to the browser's console); the rest still apply.

#include <string>
#include <string_view>
#include <vector>

namespace hm {

struct PageSettings {
  int volume = 25;  // 0-100, as --volume
};

struct ParsedPageSettings {
  PageSettings settings;
  std::vector<std::string> warnings;  // one line each, naming the setting
};

// pairs: "name=value" pairs, one a line, already URL-decoded (a bare "name" has
// an empty value).
ParsedPageSettings ParsePageSettings(std::string_view pairs);

}  // namespace hm
