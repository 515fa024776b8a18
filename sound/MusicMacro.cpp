#include "sound/MusicMacro.hpp"

#include <cmath>
#include <optional>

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

bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }
std::uint8_t Upper(std::uint8_t byte) { return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 32) : byte; }

// One run of PlayMacro: the strings being read, innermost last, each with its
// read position. Fixed storage: "X" pushes, the end of a sub-string pops.
class Interpreter {
 public:
  Interpreter(MusicSettings& settings, const PitchTable& pitchTable, ToneOutput& toneOutput,
              const MacroVariables* variables)
      : settings_(settings), pitchTable_(pitchTable), toneOutput_(toneOutput), variables_(variables) {}

  void Run(std::string_view text) {
    frames_[0] = Frame{text, 0};
    for (;;) {
      SkipBlanks();
      if (AtEnd()) {
        if (settings_.nestingDepth == 0) return;
        --settings_.nestingDepth;  // the outer string goes on after its reference
        continue;
      }
      const std::uint8_t command = Upper(Take());
      if (command == ',' || command == ';') continue;
      Dispatch(command);
    }
  }

 private:
  struct Frame {
    std::string_view text;
    std::size_t position = 0;
  };

  [[noreturn]] void Fail() {
    settings_.nestingDepth = 0;
    RaiseRunTimeError(kIllegalFunctionCall);
  }

  Frame& Top() { return frames_[settings_.nestingDepth]; }
  bool AtEnd() { return Top().position >= Top().text.size(); }
  std::size_t Left() { return Top().text.size() - Top().position; }
  std::uint8_t Peek() { return static_cast<std::uint8_t>(Top().text[Top().position]); }
  std::uint8_t Take() { return static_cast<std::uint8_t>(Top().text[Top().position++]); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++Top().position;
  }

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
    SkipBlanks();
    if (!AtEnd() && (Peek() == '#' || Peek() == '+')) {
      if (letter == 'E' || letter == 'B') Fail();
      ++Top().position;
      ++semitone;
    } else if (!AtEnd() && Peek() == '-') {
      if (letter == 'F' || letter == 'C') Fail();
      ++Top().position;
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
    if (AtEnd()) Fail();
    switch (Upper(Take())) {  // the very next byte, no blanks between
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
    if (Left() < kReferenceSize || Peek() != kStringReference) Fail();
    const std::string* text = variables_ ? variables_->FindString(Top().text, Top().position) : nullptr;
    if (!text || settings_.nestingDepth >= kMaxMacroNesting) Fail();
    Top().position += kReferenceSize;
    ++settings_.nestingDepth;
    Top() = Frame{*text, 0};
  }

  // A length number where one may stand: absent stays absent, 1-64 is taken,
  // anything else raises error 5.
  std::optional<U16> LengthNumber(std::optional<U16> n) {
    if (n && (*n == 0 || *n > kMaxLength)) Fail();
    return n;
  }

  // Blanks, then decimal digits into a 16-bit value, or "=" and a numeric
  // reference. None means absent; so does a digit that takes the value past
  // 65535 (reading stops after it).
  std::optional<U16> Number() {
    SkipBlanks();
    if (AtEnd()) return std::nullopt;
    if (Peek() == '=') {
      ++Top().position;
      return ReferencedNumber();
    }
    if (Peek() < '0' || Peek() > '9') return std::nullopt;
    std::uint32_t value = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + (Take() - '0');
      if (value > 0xFFFF) return std::nullopt;
    }
    return static_cast<U16>(value);
  }

  // The number an "=" reference names. A value that is not whole is rounded to
  // the nearest whole number, halves to even (as coordinates are); one that then
  // does not fit 0-65535, or an unknown reference, raises error 5.
  U16 ReferencedNumber() {
    if (!variables_) Fail();
    const std::optional<long double> value = variables_->FindNumber(Top().text, Top().position);
    if (!value) Fail();
    const long double whole = std::nearbyint(*value);  // the default rounding: to nearest, ties to even
    if (!(whole >= 0.0L && whole <= 65535.0L)) Fail();
    Top().position += kReferenceSize;
    return static_cast<U16>(whole);
  }

  // Each "." (blanks may stand between) adds half of what the last one added.
  U16 Dotted(U16 ticks) {
    U16 part = ticks;
    for (SkipBlanks(); !AtEnd() && Peek() == '.'; SkipBlanks()) {
      ++Top().position;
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
  std::array<Frame, kMaxMacroNesting + 1> frames_{};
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
