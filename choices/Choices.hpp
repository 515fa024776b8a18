// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's choices, typed, and the one table that reads them from text.
// Every front end (the command line, the settings file, the page's address)
// hands its text to this table and shows the table's fault: none of them
// checks a value itself, so a value is taken or refused with the same words
// wherever it is written:
//   harmonimeter: SOURCE: KEY: "VALUE" FAULT
// SOURCE is the option (--a4, which names the key too), FILE:LINE, "the
// address" or "saved settings".
//
// A choice left unset takes its application's default, which the table
// states: with no pitch, the tuning screen sounds the program's own table and
// the listener measures against equal temperament.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hm {

enum class PitchChoice { Original, Equal };
enum class ListenMode { Strings, Chromatic };     // the nearest string, or the nearest note of the scale
enum class MeterDisplay { Needle, Strobe, Both };  // how the listener shows the reading
enum class WindowScaling { Sharp, Integer, Fit };

struct WindowSizeChoice {
  int width = 0, height = 0;
  friend bool operator==(const WindowSizeChoice&, const WindowSizeChoice&) = default;
};

// The window's limits (the SDL host checks that it agrees).
inline constexpr WindowSizeChoice kWindowSmallest{640, 480};
inline constexpr int kWindowLargestSide = 16384;
inline constexpr WindowSizeChoice kWindowDefault{1000, 750};

struct Choices {
  std::optional<PitchChoice> pitch;
  std::optional<double> a4;           // Hz, 390-500; implies equal temperament
  std::optional<std::string> tuning;  // a preset's name or the notes, as written (checked)
  std::optional<bool> hold;           // a string's note sounds until the next key
  std::optional<int> volume;          // 0-100
  std::optional<ListenMode> mode;
  std::optional<MeterDisplay> display;
  std::optional<bool> fullscreen;
  std::optional<WindowScaling> scaling;
  std::optional<WindowSizeChoice> windowSize;

  friend bool operator==(const Choices&, const Choices&) = default;
};

// Which applications a choice applies to, and so where its option is offered.
enum ChoiceUse : unsigned {
  kUseTuner = 1,    // the reference-tone tuner (the program with no subcommand)
  kUseListen = 2,   // listen
  kUseTones = 4,    // tones
  kUsePlay = 8,     // play
  kUsePage = 16,    // the page's address
  kUseWindow = 32,  // only where a window is shown
};

struct ChoiceEntry {
  std::string_view key;        // the settings file's and the address's name
  std::string_view option;     // the command line's
  std::string_view argument;   // the option's argument in --help; empty: a flag
  std::string_view flagValue;  // a flag (or a bare name in the address): the value it stands for
  unsigned uses;               // ChoiceUse
  std::string help;            // for --help
  std::string tunerDefault;    // the default, as the value would be written
  std::string listenDefault;   // the listener's, where it differs; empty: the same
  // Reads text into choices, or leaves them and gives the fault, written to
  // follow the quoted value ("is not a decimal number of Hz").
  std::string (*read)(std::string_view text, Choices& into);
  // The value as the settings file writes it; empty when choices leave it unset.
  std::string (*write)(const Choices& choices);
};

// Every choice, in the order help texts list them.
std::span<const ChoiceEntry> ChoiceTable();
// The entry of key (a settings-file name), or nullptr.
const ChoiceEntry* FindChoice(std::string_view key);
// The keys, for "unknown setting" messages: "pitch, a4, tuning, ...".
std::string ChoiceKeys();

// Reads text for entry into choices: empty, or the message's part after the
// source, "KEY: \"VALUE\" FAULT" (the value shown safely, ShownText).
std::string ReadChoice(const ChoiceEntry& entry, std::string_view text, Choices& into);
// The same fault as the command line shows it, where the option names the
// key: "\"VALUE\" FAULT".
std::string ReadOption(const ChoiceEntry& entry, std::string_view text, Choices& into);

// A pair of choices that cannot go together in one source (an A4 with the
// original table), as a message part; empty when there is none.
std::string ConflictOf(const Choices& choices);

// over laid on under, choice by choice (the command line over the settings
// file): an A4 over a pitch under (and a pitch over an A4 under) replaces it,
// so that --a4 442 wins over the file's "pitch = original".
Choices Overlay(const Choices& over, const Choices& under);

// Numbers as every front end reads them: decimal, optionally signed, with
// an optional fraction ("441.5", "-0.25"); no hexadecimal, exponent, NaN or
// infinity. Nothing for anything else.
std::optional<double> ReadDecimal(std::string_view text);
// A whole number in decimal digits (an optional "+"), as every front end
// reads one: nothing for "0x10", "1.5", "-1" or more than 9 digits.
std::optional<std::uint32_t> ReadWhole(std::string_view text);
// A number as the settings file writes it: the fewest decimals that read
// back the same, never a negative zero ("441.5", "440").
std::string WriteDecimal(double value);

}  // namespace hm
