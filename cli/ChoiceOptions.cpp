// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/ChoiceOptions.hpp"

namespace hm {

// Turns the table's entries into CLI11 options, as a flag when the entry has no argument and as a
// checked text option otherwise. The callbacks hold references to the entry and to into, so both
// must outlive the parse.
void AddChoiceOptions(CLI::App& app, unsigned use, Choices& into, bool listenDefaults) {
  for (const ChoiceEntry& entry : ChoiceTable()) {
    if ((entry.uses & use) == 0 || entry.option.empty()) continue;
    const std::string& fallback = listenDefaults && !entry.listenDefault.empty() ? entry.listenDefault : entry.tunerDefault;
    const std::string name(entry.option);
    if (entry.argument.empty()) {
      app.add_flag_function(
          name, [&entry, &into](std::int64_t) { entry.read(entry.flagValue, into); }, entry.help);
      continue;
    }
    app.add_option_function<std::string>(
           name, [&entry, &into](const std::string& text) { entry.read(text, into); },
           entry.help + " (default " + fallback + ")")
        ->type_name(std::string(entry.argument))
        ->check(CLI::Validator(
            [&entry](std::string& text) {
              // The check reads into a scratch Choices and reports the fault; CLI11 runs it before
              // the callback, which can therefore ignore read's result.
              Choices scratch;
              return ReadOption(entry, text, scratch);
            },
            ""));
  }
}

}  // namespace hm
