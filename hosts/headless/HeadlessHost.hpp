// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless host: no window and no device. Time is virtual (the program runs
// as fast as the machine allows, deterministically), keys come from the key
// script, pictures go to PNG files and the sound, optionally, to a WAV file.
// SIGINT, SIGTERM and SIGHUP stop the program at the next block of samples; the
// files are completed with what was rendered up to then (StopSignals.hpp).

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ExitStatus.hpp"
#include "hosts/Host.hpp"
#include "hosts/KeyScript.hpp"
#include "hosts/ScriptedHost.hpp"
#include "hosts/TerminalConsole.hpp"
#include "hosts/headless/FileSoundInput.hpp"
#include "hosts/headless/StopSignals.hpp"
#include "platform/TypeAheadBuffer.hpp"

namespace hm {

struct HeadlessSettings {
  std::vector<ScriptToken> script;
  std::string snapDir = ".";           // snap=NAME writes snapDir/NAME.png
  std::optional<std::string> snapEnd;  // the picture as the program ends
  std::optional<std::string> wav;      // the sound as a WAV file
  SoundSettings sound;                 // of the virtual time and of the WAV file
  std::optional<std::string> input;    // a sound file heard as the sound input (listen)
  // Keep a copy of each picture shown (for ShownPicture and the script's
  // snapshots). Off, showing a picture costs nothing (the listener shows one
  // every 10 ms of input) and ShownPicture stays black; a script with a
  // snapshot keeps them anyway.
  bool keepShownPictures = true;
};

// A stop signal came before the run could start (while the WAV waited for a
// FIFO's reader): what() is "stopped by SIGTERM", Status() 128 + its number.
class StoppedBeforeRun : public std::runtime_error {
 public:
  explicit StoppedBeforeRun(int signal);
  int Status() const { return status_; }

 private:
  int status_;
};

class HeadlessHost final : public Host {
 public:
  // console may be given (tests); otherwise the terminal is used. Throws
  // std::runtime_error when the WAV file cannot be created, OutsideFileError
  // (a std::runtime_error too) when the input file cannot be read, and
  // StoppedBeforeRun when a stop signal interrupted that.
  explicit HeadlessHost(HeadlessSettings settings, Console* console = nullptr);
  ~HeadlessHost() override;

  ProgramDevices Devices() override;
  // Runs the program right here; 1 instead of 0 when an output file could not
  // be written, 2 when the input file was found damaged part-way (the file and
  // the fault on standard error), 128 + the signal's number when a signal
  // stopped it.
  int Execute(const std::function<int()>& program) override;

  // What the screen shows now (the last picture shown; black before any, or
  // when the settings keep no pictures).
  const Picture& ShownPicture() const { return screen_.picture; }
  const Palette& ShownPalette() const { return screen_.palette; }
  VirtualClock& Time() { return scripted_.Time(); }
  TypeAheadBuffer& TypeAhead() { return scripted_.TypeAhead(); }

 private:
  struct ShownScreen final : Screen {
    bool EnterMode9() override { return inMode9 = true; }
    void Show(const Picture& shown, const Palette& shownPalette) override {
      if (!keep) return;
      picture = shown;
      palette = shownPalette;
    }
    void ReturnToTextMode() override { inMode9 = false; }
    Picture picture;
    Palette palette;
    bool inMode9 = false;
    bool keep = true;
  };

  // --snap-end: the picture as the program ends.
  void AtProgramEnd(const Picture& picture, const Palette& palette);
  void WritePicture(const std::string& path, const Picture& picture, const Palette& palette);

  HeadlessSettings settings_;
  StopSignals stopSignals_;  // before the files are created, after they are completed
  TerminalConsole terminal_;
  Console* console_;
  ShownScreen screen_;
  ScriptedHost scripted_;  // virtual time, the key script and its keyboard
  std::unique_ptr<FileSoundInput> input_;  // none unless settings_.input names a file
  bool outputFailed_ = false;
};

}  // namespace hm
