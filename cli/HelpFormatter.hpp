// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The help text in 80 columns: each option's name and argument on the left,
// its description wrapped in the right-hand column (on the next line when the
// left side is too wide).

#include <CLI/CLI.hpp>

#include <string>

namespace hm {

class HelpFormatter : public CLI::Formatter {
 public:
  static constexpr std::size_t kWidth = 80;
  static constexpr std::size_t kDescriptionColumn = 28;

  HelpFormatter() { column_width(kDescriptionColumn); }

  std::string make_option(const CLI::Option* option, bool isPositional) const override;
  // The argument, without CLI11's "Needs:" and "Excludes:" notes: the
  // descriptions say it in words where it matters ("headless only").
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* subcommand) const override;
};

// left, then text wrapped to kWidth from kDescriptionColumn on; lines of text
// that start with blanks keep them.
std::string HelpEntry(const std::string& left, const std::string& text);

}  // namespace hm
