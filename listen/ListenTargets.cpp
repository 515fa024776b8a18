// SPDX-License-Identifier: GPL-2.0-or-later
#include "listen/ListenTargets.hpp"

#include <algorithm>
#include <cmath>

#include "sound/NoteNames.hpp"

namespace hm {
namespace {

constexpr int kA4Midi = 69;
// The macro language's octave 0 is scientific octave 2: its "o0a" is A2.
constexpr int kMacroOctaveOffset = 2;

int MidiOf(const OpenNote& note) { return (note.pitchOctave + 1) * 12 + note.semitone; }

// Floor division, so that notes below C-1 get the right octave.
int OctaveOf(int midiNote) { return (midiNote >= 0 ? midiNote / 12 : -((-midiNote + 11) / 12)) - 1; }

}  // namespace

ListenTargets::ListenTargets(const Tuning& tuning, const PitchTable& table)
    : table_(table),
      equal_(table.IsEqualTempered()), a4_(table.IsEqualTempered() ? table.A4() : kStandardA4) {
  // The tuning lists string 6 first; the targets go string 1 first.
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    const OpenNote& note = tuning.strings[strings_.size() - 1 - i];
    ListenTarget& target = strings_[i];
    target.name = note.Name();
    target.midiNote = MidiOf(note);
    target.hz = NoteHz(target.midiNote);
    target.stringIndex = static_cast<int>(i);
  }
}

double ListenTargets::NoteHz(int midiNote) const {
  if (equal_) return a4_ * std::exp2((midiNote - kA4Midi) / 12.0);
  // The original table sounds a note one octave above the one it stands for
  // (the low E string, E2, sounds "o1e"): the target is that tone's divisor,
  // halved. Beyond the table's seven octaves the scale goes on by octaves.
  const int semitone = midiNote - (OctaveOf(midiNote) + 1) * 12;
  const int soundingOctave = OctaveOf(midiNote) + 1 - kMacroOctaveOffset;
  const int tableOctave = std::clamp(soundingOctave, 0, kPitchOctaves - 1);
  const double sounded = DivisorHz(table_.Divisor(tableOctave, semitone));
  return sounded * std::exp2(soundingOctave - tableOctave) / 2;
}

int ListenTargets::StringOf(int midiNote) const {
  for (const ListenTarget& target : strings_)
    if (target.midiNote == midiNote) return target.stringIndex;
  return -1;
}

HeardNote ListenTargets::NearestString(double hz) const {
  HeardNote heard{strings_.front(), hz, CentsBetween(strings_.front().hz, hz)};
  for (const ListenTarget& target : strings_) {
    const double cents = CentsBetween(target.hz, hz);
    if (std::abs(cents) < std::abs(heard.cents)) heard = HeardNote{target, hz, cents};
  }
  return heard;
}

HeardNote ListenTargets::NearestNote(double hz) const {
  // Equal temperament finds the neighbourhood; the targets themselves (the
  // original table is up to 20 cents off it) decide among the three closest.
  const int around = FindNearestNote(hz, a4_).midiNote;
  HeardNote heard;
  bool found = false;
  for (int midiNote = around - 1; midiNote <= around + 1; ++midiNote) {
    const double noteHz = NoteHz(midiNote);
    const double cents = CentsBetween(noteHz, hz);
    if (found && std::abs(cents) >= std::abs(heard.cents)) continue;
    found = true;
    heard = HeardNote{ListenTarget{NoteName(midiNote), midiNote, noteHz, StringOf(midiNote)}, hz, cents};
  }
  return heard;
}

}  // namespace hm
