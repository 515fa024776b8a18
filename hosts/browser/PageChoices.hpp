// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the page's control bar offers, as the JSON web/page.js reads:
//   {"names":["pitch","a4",...],   the choices the page takes, in the table's order
//    "tunings":["standard",...],   the tuning presets
//    "a4":{"min":390,"max":500,"standard":440},
//    "volume":{"min":0,"max":100,"default":25},
//    "tuning":"standard","hold":false}   the tuner's defaults
// The names come from the choices' table (every entry the page's address
// takes), so a choice added there reaches the page's storage, address and
// checks with no list of the page's own to keep up.

#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The keys of the choices the page's address takes, in the table's order.
std::vector<std::string_view> PageChoiceKeys();

std::string PageChoicesJson();

}  // namespace hm
