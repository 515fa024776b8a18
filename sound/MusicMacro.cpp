// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/MusicMacro.hpp"

#include <optional>

#include "common/Extended.hpp"
#include "common/MacroReader.hpp"
#include "common/RunTimeError.hpp"

namespace hm {
namespace {

using U16 = std::uint16_t;

constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};  // A to G
constexpr U16 kMaxOctave = 6;
constexpr U16 kMaxLength = 64;
constexpr U16 kMinTempo = 32;
constexpr U16 kMaxTempo = 255;
constexpr U16 kMaxNoteNumber = 84;
constexpr U16 kNormalShift = 3, kStaccatoShift = 1, kLegatoShift = 16;
constexpr Extended kLargestNumber = 65535;

// One run of PlayMacro: the strings being read, innermost last, each with its
// reader. Fixed storage: "X" pushes, the end of a sub-string pops.
class Interpreter {
 public:
  Interpreter(MusicSettings& settings, const PitchTable& pitchTable, ToneOutput& toneOutput,
              const MacroVariables* variables)
      : settings_(settings), pitchTable_(pitchTable), toneOutput_(toneOutput), variables_(variables) {}

  void Run(std::string_view text) {
    frames_[0] = MacroReader(text);
    for (;;) {
      const auto command = Top().NextCommand();
      if (!command) {
        if (settings_.nestingDepth == 0) return;
        --settings_.nestingDepth;  // the outer string goes on after its reference
        continue;
      }
      if (*command == ',' || *command == ';') continue;
      Dispatch(*command);
    }
  }

 private:
  [[noreturn]] void Fail() {
    settings_.nestingDepth = 0;
    RaiseRunTimeError(kIllegalFunctionCall);
  }

  // The string being read: the innermost one.
  MacroReader& Top() { return frames_[settings_.nestingDepth]; }

  void Dispatch(std::uint8_t command) {
    if (command >= 'A' && command <= 'G') return Note(command);
    switch (command) {
      case 'O': {
        const auto n = Number();
        if (!n || *n > kMaxOctave) Fail();
        settings_.octave = *n;
        return;
      }
      case 'L': {
        const auto n = LengthNumber(Number());
        if (!n) Fail();
        settings_.defaultLength = *n;
        return;
      }
      case '<': if (settings_.octave > 0) --settings_.octave; return;
      case '>': if (settings_.octave < kMaxOctave) ++settings_.octave; return;
      case 'T': {
        const auto n = Number();
        if (!n || *n < kMinTempo || *n > kMaxTempo) Fail();
        settings_.wholeNoteTicks = static_cast<U16>(kTempoTicks / *n);
        return;
      }
      case 'M': return Mode();
      case 'N': return NoteNumber();
      case 'P': {
        const U16 length = LengthNumber(Number()).value_or(settings_.defaultLength);
        return Queue(kRestDivisor, Dotted(static_cast<U16>(settings_.wholeNoteTicks / length)));
      }
      case 'X': return SubString();
      default: Fail();
    }
  }

  // A note letter, its accidental, its length number and its dots.
  void Note(std::uint8_t letter) {
    int semitone = kLetterSemitone[letter - 'A'];
    MacroReader& reader = Top();
    reader.SkipBlanks();
    if (!reader.AtEnd() && (reader.Peek() == '#' || reader.Peek() == '+')) {
      if (letter == 'E' || letter == 'B') Fail();
      reader.Take();
      ++semitone;
    } else if (!reader.AtEnd() && reader.Peek() == '-') {
      if (letter == 'F' || letter == 'C') Fail();
      reader.Take();
      --semitone;
    }
    const ToneDivisor divisor = pitchTable_.Divisor(settings_.octave, semitone);
    const U16 length = LengthNumber(Number()).value_or(settings_.defaultLength);
    Queue(divisor, Dotted(static_cast<U16>(settings_.wholeNoteTicks / length)));
  }

  // "N" n: note n of the whole range, or a rest for 0; the octave setting is left alone.
  void NoteNumber() {
    const auto n = Number();
    if (!n || *n > kMaxNoteNumber) Fail();
    ToneDivisor divisor = kRestDivisor;
    if (*n > 0) {
      const auto index = static_cast<U16>(*n - 1);
      divisor = pitchTable_.Divisor(index / 12, index % 12);
    }
    Queue(divisor, Dotted(static_cast<U16>(settings_.wholeNoteTicks / settings_.defaultLength)));
  }

  void Mode() {
    MacroReader& reader = Top();
    if (reader.AtEnd()) Fail();
    switch (MacroUpperCase(reader.Take())) {  // the very next byte, no blanks between
      case 'F': settings_.background = false; return;
      case 'B': settings_.background = true; return;
      case 'N': settings_.articulationShift = kNormalShift; return;
      case 'L': settings_.articulationShift = kLegatoShift; return;
      case 'S': settings_.articulationShift = kStaccatoShift; return;
      default: Fail();
    }
  }

  // "X" and a string reference: the string's commands play in place.
  void SubString() {
    const std::string* text = Top().ReadStringReference(variables_);
    if (!text || settings_.nestingDepth >= kMaxMacroNesting) Fail();
    ++settings_.nestingDepth;
    Top() = MacroReader(*text);
  }

  // A length number where one may stand: absent stays absent, 1-64 is taken,
  // anything else raises error 5.
  std::optional<U16> LengthNumber(std::optional<U16> n) {
    if (n && (*n == 0 || *n > kMaxLength)) Fail();
    return n;
  }

  // Blanks, then decimal digits into a 16-bit value, or "=" and a numeric
  // reference. None means absent; so does a digit that takes the value past
  // 65535 (reading stops after it). A referenced value is rounded to a whole
  // number, halves to even (as coordinates are); one that then does not fit
  // 0-65535, or a malformed reference, raises error 5.
  std::optional<U16> Number() {
    MacroReader& reader = Top();
    reader.SkipBlanks();
    const MacroNumber number = reader.ReadNumber(variables_);
    switch (number.kind) {
      case MacroNumber::Kind::kWritten:
        return number.written;
      case MacroNumber::Kind::kReferenced:
        if (!(number.referenced >= 0 && number.referenced <= kLargestNumber)) Fail();
        return static_cast<U16>(static_cast<double>(number.referenced));  // whole, exact in double
      case MacroNumber::Kind::kBadReference:
        Fail();
      case MacroNumber::Kind::kAbsent:
        break;
    }
    return std::nullopt;
  }

  // Each "." (blanks may stand between) adds half of what the last one added.
  U16 Dotted(U16 ticks) {
    MacroReader& reader = Top();
    U16 part = ticks;
    for (reader.SkipBlanks(); reader.TakeIf('.'); reader.SkipBlanks()) {
      part = static_cast<U16>(part >> 1);
      ticks = static_cast<U16>(ticks + part);
    }
    return ticks;
  }

  void Queue(ToneDivisor divisor, U16 ticks) {
    const auto silence = static_cast<U16>(ticks >> settings_.articulationShift);
    toneOutput_.EnqueueNote(divisor, static_cast<U16>(ticks - silence), silence);
  }

  MusicSettings& settings_;
  const PitchTable& pitchTable_;
  ToneOutput& toneOutput_;
  const MacroVariables* variables_;
  std::array<MacroReader, kMaxMacroNesting + 1> frames_{};
};

}  // namespace

MusicMacro::MusicMacro(ToneOutput& toneOutput) : toneOutput_(toneOutput) {}

void MusicMacro::PlayMacro(std::string_view text, const MacroVariables* variables) {
  settings_.nestingDepth = 0;
  struct DepthReset {  // a wait may also leave by ProgramClosed
    MusicSettings& settings;
    ~DepthReset() { settings.nestingDepth = 0; }
  } depthReset{settings_};
  Interpreter(settings_, pitchTable_, toneOutput_, variables).Run(text);
  if (!settings_.background) toneOutput_.WaitForeground();
}

void MusicMacro::ResetMusicSettings() {
  if (toneOutput_.IsOutputActive()) toneOutput_.StopToneOutput();
  settings_ = MusicSettings{};
}

}  // namespace hm
