// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keeps the choices an application changes while it runs in the settings
// file, so that the next start has them. Only the lines of the changed keys
// are rewritten (a key with no line is added at the end); every other line
// and comment stays. The file is written whole or not at all (a temporary
// renamed onto it); a symbolic link is written through, and stays. The
// user's file is created, with its folder, when missing. A4 is written with
// "pitch = equal" beside it, so that the file never holds a pair it refuses.

#include <string>
#include <string_view>

#include "app/ChoiceSink.hpp"

namespace hm {

class SettingsWriter final : public ChoiceSink {
 public:
  // path: the file to keep the choices in; createFolder: make its folder when
  // missing (the user's default place; a --settings FILE's folder must exist).
  SettingsWriter(std::string path, bool createFolder);

  // Writes the change at once. A value the choices' table refuses, or a file
  // that cannot be read or written, is reported on standard error (one line)
  // and the run goes on.
  void Changed(std::string_view key, std::string_view value) override;

  // The same, with the fault returned instead of reported: empty on success.
  std::string Write(std::string_view key, std::string_view value);

 private:
  std::string path_;
  bool createFolder_;
};

}  // namespace hm
