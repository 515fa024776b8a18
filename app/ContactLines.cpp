// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ContactLines.hpp"

#include <sstream>
#include <vector>

#include "common/CodePage437.hpp"
#include "common/ConfigFiles.hpp"
#include "common/OutsideFile.hpp"
#include "display/Display.hpp"

namespace hm {
namespace {

std::string CharacterName(char32_t c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<unsigned long>(c);
  return out.str();
}

// Decodes the whole line before measuring it, then converts it character by character. The first
// fault throws, so a caller gets either a complete converted line or none.
std::string ConvertLine(const std::string& line, const std::string& fileName, std::size_t number) {
  const auto characters = DecodeUtf8(line);
  if (!characters) throw OutsideFileError(fileName, number, "not valid UTF-8");
  // The limit counts characters, not bytes: an accented letter that takes two bytes in UTF-8 uses
  // one of the 24 places.
  if (characters->size() > kContactLineWidth)
    throw OutsideFileError(fileName, number,
                           "longer than " + std::to_string(kContactLineWidth) + " characters (" +
                               std::to_string(characters->size()) + ")");
  std::string bytes;
  for (std::size_t column = 0; column < characters->size(); ++column) {
    const char32_t c = (*characters)[column];
    const auto byte = UnicodeToCodePage437(c);
    // A character can fail in two ways: the code page has no byte for it, or its byte is one the
    // text output would obey as a control code instead of drawing.
    if (!byte || IsTextControlCode(*byte))
      throw OutsideFileError(fileName, number,
                             "character " + std::to_string(column + 1) + " (" + CharacterName(c) +
                                 ") has no glyph in the display's character set");
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace

ContactLines DefaultContactLines() {
  // These bypass ConvertLine, so they must be plain ASCII and within kContactLineWidth by
  // themselves; the longest here has 23 characters.
  return {"Harmonimeter developers", "harmonimeter --help", "README.md: Contact", "Thank you for tuning!"};
}

ContactLines ParseContactFile(const std::string& text, const std::string& fileName) {
  const std::vector<std::string> lines = SplitOutsideLines(text);
  // Checked before any line is converted, which also keeps the indexing of lines below within
  // bounds.
  if (lines.size() != kContactLineCount)
    throw OutsideFileError(fileName, std::nullopt,
                           "has " + std::to_string(lines.size()) + " lines; it needs exactly " +
                               std::to_string(kContactLineCount) + " (name, street, town and state, postal code)");
  ContactLines result;
  for (std::size_t i = 0; i < kContactLineCount; ++i) result[i] = ConvertLine(lines[i], fileName, i + 1);
  return result;
}

ContactLines LoadContactLines(const std::optional<std::string>& contactFile) {
  if (contactFile && IsDanglingLink(*contactFile))
    throw OutsideFileError(*contactFile, std::nullopt, "is a symbolic link to nothing");
  // A file named by the caller never falls back to the defaults: if it cannot be read or parsed,
  // the error reaches the caller.
  if (contactFile) return ParseContactFile(ReadOutsideText(*contactFile), *contactFile);
  const auto userPath = FindConfigFile(kContactFileName);
  if (!userPath) return DefaultContactLines();
  auto userFile = OutsideFile::OpenIfPresent(*userPath);
  // A path that was found may still have no file when it is opened; that counts as having no
  // setting, not as an error.
  if (!userFile) return DefaultContactLines();
  return ParseContactFile(userFile->ReadAll(), userFile->Path());
}

}  // namespace hm
