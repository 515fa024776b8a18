// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/SettingsWriter.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "choices/Choices.hpp"
#include "choices/SettingsText.hpp"
#include "common/OutsideFile.hpp"
#include "common/ProgramMessage.hpp"
#include "common/ShownText.hpp"
#include "hosts/headless/OutputFile.hpp"

namespace hm {

SettingsWriter::SettingsWriter(std::string path, bool createFolder)
    : path_(std::move(path)), createFolder_(createFolder) {}

void SettingsWriter::Changed(std::string_view key, std::string_view value) {
  if (const std::string fault = Write(key, value); !fault.empty())
    std::cerr << ProgramMessage(fault + "; the change lasts until the program ends") << "\n";
}

std::string SettingsWriter::Write(std::string_view key, std::string_view value) {
  // The value goes through the choices' table and back: ReadChoice parses it into checked, and
  // entry->write turns that into the text to store. An unknown key or a refused value therefore
  // returns before the folder or the file is touched.
  const ChoiceEntry* entry = FindChoice(key);
  if (!entry) return "saved settings: unknown setting " + QuotedText(key);
  Choices checked;
  if (const std::string fault = ReadChoice(*entry, value, checked); !fault.empty()) return "saved settings: " + fault;
  std::vector<std::pair<std::string, std::string>> changes = {{std::string(key), entry->write(checked)}};
  if (key == "a4") changes.emplace_back("pitch", "equal");
  try {
    if (createFolder_) {
      std::error_code error;
      // A folder that is already there leaves error clear, so only a real failure returns below.
      std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
      if (error) return ShownName(path_) + ": its folder cannot be made: " + error.message();
    }
    std::string text;
    // A missing file leaves text empty. The file is read anew for each change, so edits made to it
    // meanwhile are kept, and it is closed again before the output is opened.
    if (std::optional<OutsideFile> file = OutsideFile::OpenIfPresent(path_)) text = file->ReadAll();
    const std::string rewritten = RewriteSettingsText(text, changes);
    OutputFile output(path_);
    // Commit is reached only when the whole text was written.
    if (!output.Write(rewritten.data(), rewritten.size()) || !output.Commit()) return output.Failure();
  } catch (const OutsideFileError& error) {
    return error.what();
  } catch (const std::runtime_error& error) {  // the temporary cannot be created
    return error.what();
  }
  return {};
}

}  // namespace hm
