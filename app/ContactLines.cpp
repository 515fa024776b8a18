#include "app/ContactLines.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/CodePage437.hpp"
#include "display/Display.hpp"

namespace hm {
namespace {

std::string Where(const std::string& fileName, std::size_t line) {
  return fileName + ":" + std::to_string(line) + ": ";
}

std::string CharacterName(char32_t c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<unsigned long>(c);
  return out.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) lines.push_back(current);  // a last line without its line feed
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();  // files written with CR LF
  return lines;
}

std::string ConvertLine(const std::string& line, const std::string& fileName, std::size_t number) {
  const auto characters = DecodeUtf8(line);
  if (!characters) throw ContactFileError(Where(fileName, number) + "not valid UTF-8");
  if (characters->size() > kContactLineWidth)
    throw ContactFileError(Where(fileName, number) + "longer than " + std::to_string(kContactLineWidth) +
                           " characters (" + std::to_string(characters->size()) + ")");
  std::string bytes;
  for (std::size_t column = 0; column < characters->size(); ++column) {
    const char32_t c = (*characters)[column];
    const auto byte = UnicodeToCodePage437(c);
    if (!byte || IsTextControlCode(*byte))
      throw ContactFileError(Where(fileName, number) + "character " + std::to_string(column + 1) + " (" +
                             CharacterName(c) + ") has no glyph in the display's character set");
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

std::optional<std::filesystem::path> UserContactFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  if (config && *config) {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return folder / "harmonimeter" / "contact.txt";
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContactFileError(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContactFileError(path.string() + ": cannot be read");
  return text.str();
}

}  // namespace

ContactLines DefaultContactLines() {
  return {"Harmonimeter developers", "harmonimeter --help", "README.md: Contact", "Thank you for tuning!"};
}

ContactLines ParseContactFile(const std::string& text, const std::string& fileName) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() != kContactLineCount)
    throw ContactFileError(fileName + ": has " + std::to_string(lines.size()) + " lines; it needs exactly " +
                           std::to_string(kContactLineCount) + " (name, street, town and state, postal code)");
  ContactLines result;
  for (std::size_t i = 0; i < kContactLineCount; ++i) result[i] = ConvertLine(lines[i], fileName, i + 1);
  return result;
}

ContactLines LoadContactLines(const std::optional<std::string>& contactFile) {
  if (contactFile) {
    if (!std::filesystem::is_regular_file(*contactFile))
      throw ContactFileError(*contactFile + ": no such file");
    return ParseContactFile(ReadWholeFile(*contactFile), *contactFile);
  }
  const auto userFile = UserContactFile();
  std::error_code error;
  if (userFile && std::filesystem::exists(*userFile, error))
    return ParseContactFile(ReadWholeFile(*userFile), userFile->string());
  return DefaultContactLines();
}

}  // namespace hm
