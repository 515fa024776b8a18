// SPDX-License-Identifier: GPL-2.0-or-later
#include "choices/SettingsText.hpp"

#include "common/OutsideFile.hpp"
#include "common/ShownText.hpp"

namespace hm {
namespace {

// Parses, writes and edits the settings file's text. ReadSettingsLine holds the grammar of one
// line; ReadSettingsText, which folds the lines into a Choices through the choices' table, and
// RewriteSettingsText, which replaces values in place, both go through it, so a change to the
// grammar reaches both. The valueEnd it reports tells the rewriter where the text behind a value
// begins. WriteSettingsValue decides on quotes with the same Blank and CommentStart that the
// reader uses.
bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && Blank(text[at])) ++at;
  return at;
}

// Where a comment starts at or after from: a # at the line's start or after a blank.
std::size_t CommentStart(std::string_view line, std::size_t from) {
  for (std::size_t at = from; at < line.size(); ++at)
    if (line[at] == '#' && (at == 0 || Blank(line[at - 1]))) return at;
  return std::string_view::npos;
}

SettingsLine Fault(std::string fault) {
  SettingsLine line;
  line.kind = SettingsLine::Kind::Fault;
  line.fault = std::move(fault);
  return line;
}

}  // namespace

SettingsLine ReadSettingsLine(std::string_view text) {
  const std::size_t start = SkipBlanks(text, 0);
  if (start == text.size() || CommentStart(text, 0) == start) return {};
  const std::size_t equals = text.find('=');
  // A comment that starts before the equals sign hides it, so "hold # = yes" is a fault. Without a
  // comment CommentStart gives npos, which is never below equals.
  if (equals == std::string_view::npos || CommentStart(text, 0) < equals) return Fault("a setting is \"key = value\"");
  SettingsLine line;
  line.kind = SettingsLine::Kind::Setting;
  line.key = std::string(TrimEnd(text.substr(start, equals - start)));
  std::size_t at = SkipBlanks(text, equals + 1);
  if (at < text.size() && text[at] == '"') {
    const std::size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos) return Fault("the quoted value has no closing quote");
    line.value = std::string(text.substr(at + 1, close - at - 1));
    line.valueEnd = close + 1;
    const std::size_t after = SkipBlanks(text, line.valueEnd);
    // The # must have a blank between it and the closing quote, hence after > valueEnd: "Drop-D"
    // #x passes and "Drop-D"#x is a fault.
    if (after < text.size() && !(text[after] == '#' && after > line.valueEnd))
      return Fault("only a comment may follow a quoted value, after a blank");
    return line;
  }
  // Traced for a4 = 442 # x: at is 5 and the comment starts at 9, so the slice "442 " trims to 442
  // and valueEnd is 8. In C#2 the # follows a letter and stays in the value.
  const std::size_t comment = CommentStart(text, at);
  const std::string_view value = TrimEnd(text.substr(at, comment == std::string_view::npos ? text.npos : comment - at));
  line.value = std::string(value);
  line.valueEnd = at + value.size();
  return line;
}

Choices ReadSettingsText(std::string_view text, const std::string& source) {
  Choices choices;
  const std::vector<std::string> lines = SplitOutsideLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SettingsLine line = ReadSettingsLine(lines[i]);
    if (line.kind == SettingsLine::Kind::Blank) continue;
    if (line.kind == SettingsLine::Kind::Fault) throw OutsideFileError(source, i + 1, line.fault);
    const ChoiceEntry* entry = FindChoice(line.key);
    if (!entry)
      throw OutsideFileError(source, i + 1,
                             "unknown setting " + QuotedText(line.key) + " (known: " + ChoiceKeys() + ")");
    if (line.value.empty()) throw OutsideFileError(source, i + 1, line.key + " has no value");
    if (const std::string fault = ReadChoice(*entry, line.value, choices); !fault.empty())
      throw OutsideFileError(source, i + 1, fault);
    // Checked after each setting, so the error names the line that completes the pair; a later
    // line cannot undo it, as the first fault ends the reading.
    if (const std::string conflict = ConflictOf(choices); !conflict.empty())
      throw OutsideFileError(source, i + 1, conflict);
  }
  return choices;
}

std::string WriteSettingsValue(std::string_view value) {
  // The empty test comes first because front and back need at least one character. C#2 G#2 goes
  // out bare, while E #2 gets quotes.
  const bool quote = value.empty() || Blank(value.front()) || Blank(value.back()) || value.front() == '"' ||
                     CommentStart(value, 0) != std::string_view::npos;
  std::string written;
  if (quote) written.push_back('"');
  written.append(value);
  if (quote) written.push_back('"');
  return written;
}

std::string RewriteSettingsText(std::string_view text,
                                const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<bool> written(changes.size(), false);
  std::string out;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view whole = rest.substr(0, end == rest.npos ? rest.size() : end + 1);  // with its line end
    rest.remove_prefix(whole.size());
    std::string_view line = whole;
    std::string_view ending;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1), ending = "\n";
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1), ending = "\r\n";
    // A byte-order mark at the start belongs to the file, not to the first line.
    std::string_view mark;
    // Each pass appends at least one byte, so out is empty only at the first line. Left in place,
    // the mark would become part of the first key, which would then match no change.
    if (out.empty() && line.substr(0, 3) == "\xEF\xBB\xBF") mark = line.substr(0, 3), line.remove_prefix(3);
    const SettingsLine read = ReadSettingsLine(line);
    // changes.size() means no match: blank lines, comments, faults and other keys are then copied
    // as whole, line end included.
    std::size_t change = changes.size();
    if (read.kind == SettingsLine::Kind::Setting)
      for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].first == read.key) change = i;
    if (change == changes.size()) {
      out.append(whole);
      continue;
    }
    // A repeated key has each of its lines rewritten, since the last one wins on reading and an
    // old value left there would override the new one.
    written[change] = true;
    const std::size_t equals = line.find('=');
    out.append(mark);
    out.append(line.substr(0, equals + 1));  // the key as it was written, with its blanks
    out += line.substr(equals + 1, SkipBlanks(line, equals + 1) - equals - 1);
    if (SkipBlanks(line, equals + 1) == line.size() || equals + 1 == line.size()) out += ' ';
    out += WriteSettingsValue(changes[change].second);
    out.append(line.substr(std::min(read.valueEnd, line.size())));
    out.append(ending);
  }
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (written[i]) continue;
    // Without this a last line that lacks a line end would run into the added key.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += changes[i].first + " = " + WriteSettingsValue(changes[i].second) + "\n";
  }
  return out;
}

}  // namespace hm
