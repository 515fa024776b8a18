// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/HelpFormatter.hpp"

#include <sstream>

namespace hm {
namespace {

// Lays out help entries for CLI11 in two columns. The formatter's overrides gather the name,
// argument and description of an option or subcommand, HelpEntry places the left part and chooses
// where the text starts, and Wrap breaks the text into lines.
constexpr std::size_t kIndent = 2;

void Wrap(std::string& out, const std::string& text, std::size_t column, std::size_t width) {
  std::istringstream words(text);
  std::size_t at = column;
  bool first = true;
  for (std::string word; words >> word;) {
    // With width 80 and at 75, a word of 4 letters ends exactly at 80 and stays, while one of 5
    // moves down. A word wider than the column is not split, and first keeps it from leaving an
    // empty line.
    if (!first && at + 1 + word.size() > width) {
      out += '\n';
      out.append(column, ' ');
      at = column;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    first = false;
  }
  out += '\n';
}

}  // namespace

std::string HelpEntry(const std::string& left, const std::string& text) {
  std::string out(kIndent, ' ');
  out += left;
  if (text.empty()) return out + '\n';
  const std::size_t used = kIndent + left.size();
  // Keeps at least two blanks between the columns: a left part of 24 characters uses 26 and gets
  // 2, one of 25 sends the text to the next line.
  if (used + 1 >= HelpFormatter::kDescriptionColumn) {
    out += '\n';
    out.append(HelpFormatter::kDescriptionColumn, ' ');
  } else {
    out.append(HelpFormatter::kDescriptionColumn - used, ' ');
  }
  Wrap(out, text, HelpFormatter::kDescriptionColumn, HelpFormatter::kWidth);
  return out;
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool isPositional) const {
  return HelpEntry(make_option_name(option, isPositional) + make_option_opts(option), make_option_desc(option));
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  if (!option->get_option_text().empty()) return " " + option->get_option_text();
  std::string opts;
  // CLI11 gives a plain flag the type size 0: it has no argument to show.
  if (option->get_type_size() == 0) return opts;
  if (!option->get_type_name().empty()) opts += " " + get_label(option->get_type_name());
  if (!option->get_default_str().empty()) opts += "=" + option->get_default_str();
  if (option->get_expected_max() == CLI::detail::expected_max_vector_size) opts += " ...";
  if (option->get_required()) opts += " " + get_label("REQUIRED");
  return opts;
}

std::string HelpFormatter::make_subcommand(const CLI::App* subcommand) const {
  return HelpEntry(subcommand->get_display_name(), subcommand->get_description());
}

}  // namespace hm
