// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Tuning.hpp"

#include <cctype>
#include <utility>
#include <vector>

#include "common/ShownText.hpp"

namespace hm {
namespace {

// Turns a tuning's text into checked notes, and notes into the labels and macros of the tuning
// screen. ParseTuning looks the text up among the presets, and both preset notes and typed notes
// then pass through ParseNotes, Words and ParseNote, so they obey the same rules. A failure on
// that path throws TuningError, whereas ReferenceToneFault returns its reason as text, because a
// tuning it rejects can still be valid for the listener.
struct Preset {
  std::string_view name;
  std::string_view notes;
};

// An entry is parsed only when it is chosen, so one with a bad note or a count outside 4 to 8
// would throw at that moment and not at start-up.
constexpr Preset kPresets[] = {
    {"standard", "E2 A2 D3 G3 B3 E4"},  {"drop-d", "D2 A2 D3 G3 B3 E4"},
    {"half-down", "Eb2 Ab2 Db3 Gb3 Bb3 Eb4"}, {"full-down", "D2 G2 C3 F3 A3 D4"},
    {"drop-c", "C2 G2 C3 F3 A3 D4"},    {"dadgad", "D2 A2 D3 G3 A3 D4"},
    {"open-g", "D2 G2 D3 G3 B3 D4"},    {"open-d", "D2 A2 D3 F#3 A3 D4"},
    {"open-e", "E2 B2 E3 G#3 B3 E4"},   {"open-c", "C2 G2 C3 G3 C4 E4"},
    // Other instruments, for the listener.
    {"bass-4", "E1 A1 D2 G2"},          {"bass-5", "B0 E1 A1 D2 G2"},
    {"bass-6", "B0 E1 A1 D2 G2 C3"},    {"seven-string", "B1 E2 A2 D3 G3 B3 E4"},
    {"eight-string", "F#1 B1 E2 A2 D3 G3 B3 E4"},
    // The six courses by their lower strings; the octave strings through chromatic mode.
    {"twelve-string", "E2 A2 D3 G3 B3 E4"},
    {"ukulele", "G4 C4 E4 A4"},         {"ukulele-low-g", "G3 C4 E4 A4"},
    {"baritone-ukulele", "D3 G3 B3 E4"}, {"mandolin", "G3 D4 A4 E5"},
    {"violin", "G3 D4 A4 E5"},          {"viola", "C3 G3 D4 A4"},
    {"cello", "C2 G2 D3 A3"},           {"double-bass", "E1 A1 D2 G2"},
    {"banjo-open-g", "G4 D3 G3 B3 D4"},  // the fifth string's drone first
};

// Indexed by letter - 'A', while octaves begin at C; this is why A and B hold the highest values
// and C holds 0.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
constexpr std::string_view kSemitoneMacro[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
constexpr std::string_view kOrdinals[6] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
constexpr int kLowestSoundingOctave = 0, kHighestSoundingOctave = 6;  // the tuning screen's: C1 to B7
constexpr int kLowestMidi = 23, kHighestMidi = 108;                   // the listener's: B0 to C8

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

OpenNote ParseNote(std::string_view word) {
  const auto fail = [&](const std::string& why) {
    throw TuningError("the note " + QuotedText(word) + " " + why);
  };
  // fail always throws, so past this line word[0] and word[1] exist.
  if (word.size() < 2) fail("is not a letter A-G, an optional # or b, and an octave");
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (letter < 'A' || letter > 'G') fail("does not start with a letter A-G");
  OpenNote note;
  note.spelling = std::string(1, letter);
  std::size_t at = 1;
  int accidental = 0;
  if (word[at] == '#' || word[at] == 'b') {
    accidental = word[at] == '#' ? 1 : -1;
    note.spelling += word[at];
    ++at;
  }
  // For "E#" nothing is left here and for "E10" two characters are, so both are refused.
  const std::string_view digits = word.substr(at);
  if (digits.size() != 1 || !std::isdigit(static_cast<unsigned char>(digits[0])))
    fail("needs an octave of one digit after the letter and its # or b");
  note.octave = digits[0] - '0';
  // The accidental can carry the note out of its written octave. Cb4 gives 0 - 1 = -1, which
  // becomes semitone 11 of octave 3; B#3 gives 12, which becomes semitone 0 of octave 4. Only
  // pitchOctave moves, so Name() still shows the octave as written.
  int semitone = kLetterSemitone[letter - 'A'] + accidental;
  note.pitchOctave = note.octave;
  if (semitone < 0) {  // Cb: the B below
    semitone += 12;
    --note.pitchOctave;
  } else if (semitone > 11) {  // B#: the C above
    semitone -= 12;
    ++note.pitchOctave;
  }
  note.semitone = semitone;
  // Checked on the pitch after the carry: Cb1 passes as B0 (23) and B#7 as C8 (108).
  if (note.Midi() < kLowestMidi || note.Midi() > kHighestMidi) fail("is out of range: strings go from B0 to C8");
  return note;
}

// The words of text, split at blanks (as a stream reads them, without one: a
// string stream would bring the whole of iostreams into the page).
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    // Tested after the blanks are skipped, so empty text or trailing blanks add no empty word.
    if (at == text.size()) return words;
    const std::size_t start = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    words.emplace_back(text.substr(start, at - start));
  }
}

Tuning ParseNotes(std::string name, std::string_view notes) {
  const std::vector<std::string> list = Words(notes);
  // The count is checked before any note is read. A misspelt preset name therefore fails as a
  // tuning of one note, and the message lists the presets.
  if (list.size() < kFewestStrings || list.size() > kMostStrings)
    throw TuningError("it has " + std::to_string(list.size()) + (list.size() == 1 ? " note" : " notes") +
                      "; a tuning is one of " + TuningPresetNames() + ", or " + kTuningOrder);
  Tuning tuning;
  tuning.name = std::move(name);
  for (const std::string& word : list) tuning.strings.push_back(ParseNote(word));
  return tuning;
}

}  // namespace

Tuning ParseTuning(std::string_view text) {
  // The tuning takes the table's spelling of the name: "Drop-D" is stored as "drop-d".
  for (const Preset& preset : kPresets)
    if (SameName(text, preset.name)) return ParseNotes(std::string(preset.name), preset.notes);
  return ParseNotes(std::string(text), text);
}

std::string ReferenceToneFault(const Tuning& tuning) {
  if (tuning.Count() != kReferenceStrings)
    return "has " + std::to_string(tuning.Count()) + " strings; the tuning screen sounds six";
  // Needed because ParseNote's range is wider: B0 has sounding octave -1 and C8 has 7, and both
  // are refused here.
  for (const OpenNote& note : tuning.strings)
    if (note.SoundingOctave() < kLowestSoundingOctave || note.SoundingOctave() > kHighestSoundingOctave)
      return "has " + note.Name() + "; the tuning screen sounds strings from C1 to B7";
  return {};
}

std::string TuningPresetNames() {
  std::string names;
  for (const Preset& preset : kPresets) {
    if (!names.empty()) names += ", ";
    names += preset.name;
  }
  return names;
}

// The number must be 1 to 6, since it indexes kOrdinals without a check.
std::string StringMenuLabel(int number, const OpenNote& note) {
  std::string label = std::to_string(number) + ". " + std::string(kOrdinals[number - 1]) + " String (";
  if (number == 1) label += "high ";
  if (number == 6) label += "low ";
  label += note.spelling;
  label += ')';
  return label;
}

std::string StringNoteMacro(const OpenNote& note) {
  std::string macro = "o";
  macro += std::to_string(note.SoundingOctave());
  macro += "l1";
  // Taken from the semitone and not the spelling, so flats come out as sharps: Eb2 gives
  // "o1l1d#....".
  macro += kSemitoneMacro[note.semitone];
  macro += "....";
  return macro;
}

}  // namespace hm
