// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/browser/PageChoices.hpp"

#include <algorithm>

#include "app/Tuning.hpp"
#include "choices/Choices.hpp"
#include "sound/PitchTable.hpp"

namespace hm {
namespace {

// Builds the JSON text for the page's controls by joining strings, taking names and defaults from
// the choices' table, and tunings and pitch limits from the tuning code. Lists travel as views
// into text owned elsewhere, so that text must outlive them.
std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

std::string JsonList(const std::vector<std::string_view>& items) {
  std::string list = "[";
  for (const std::string_view item : items) {
    // A size above 1 means an item already follows the bracket, so a comma is due.
    if (list.size() > 1) list += ',';
    list += JsonString(item);
  }
  return list + "]";
}

// "standard, drop-d, ..." as its names.
std::vector<std::string_view> ListedNames(std::string_view names) {
  std::vector<std::string_view> listed;
  // With "standard, drop-d" the first name ends at 8 and the next starts at 10. The last ends at
  // 16, the size, which moves at to 18 and stops the loop.
  for (std::size_t at = 0; at <= names.size();) {
    const std::size_t end = std::min(names.find(", ", at), names.size());
    listed.push_back(names.substr(at, end - at));
    at = end + 2;
  }
  return listed;
}

// A choice's default for the reference-tone tuner, as the choices' table writes it.
std::string TableDefault(std::string_view key) {
  const ChoiceEntry* entry = FindChoice(key);
  return entry ? entry->tunerDefault : std::string();
}

}  // namespace

std::vector<std::string_view> PageChoiceKeys() {
  std::vector<std::string_view> keys;
  for (const ChoiceEntry& entry : ChoiceTable())
    if (entry.uses & kUsePage) keys.push_back(entry.key);
  return keys;
}

std::string PageChoicesJson() {
  // Kept in a local because the listed names point into it until the JSON is joined.
  const std::string presets = TuningPresetNames();
  const std::string hold = TableDefault("hold");
  // The volume default goes in without quotes, so the table's text for it must be a JSON number;
  // an empty one would break the whole object.
  return "{\"names\":" + JsonList(PageChoiceKeys()) + ",\"tunings\":" + JsonList(ListedNames(presets)) +
         ",\"a4\":{\"min\":" + std::to_string(static_cast<int>(kLowestA4)) +
         ",\"max\":" + std::to_string(static_cast<int>(kHighestA4)) +
         ",\"standard\":" + std::to_string(static_cast<int>(kStandardA4)) +
         "},\"volume\":{\"min\":0,\"max\":100,\"default\":" + TableDefault("volume") +
         "},\"tuning\":" + JsonString(TableDefault("tuning")) + ",\"hold\":" +
         (hold == "true" || hold == "yes" ? "true" : "false") + "}";
}

}  // namespace hm
